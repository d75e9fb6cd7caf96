/*
 * Turns one typed line into calls on a CommandParseActions object, using Boost.Spirit Qi rules
 * that the constructor builds once. parse() runs the top rule, commandLine, and the rules below it
 * call an action as soon as its piece matches. Alternatives are tried in written order, and one
 * that fails does not take back the calls it has made, so the receiver must let later calls
 * replace earlier ones. The rules keep the address of the actions object, which must therefore
 * outlive the grammar.
 */
#include "commandline/CommandGrammar.h"

#include <boost/bind/bind.hpp>
#include <boost/spirit/include/qi.hpp>

namespace qi = boost::spirit::qi;
namespace ascii = boost::spirit::ascii;
using boost::placeholders::_1;

namespace
{
using Iterator = std::string::const_iterator;
using Skipper = ascii::space_type;
using PhraseRule = qi::rule<Iterator, Skipper>;
using TokenRule = qi::rule<Iterator>;
using A = CommandParseActions;
} // namespace

// Qi rules refer to one another by address, so they live together in one heap object that is
// neither copied nor moved once built.
struct CommandGrammar::Rules
{
    // Phrase rules skip white space before each element; token rules skip
    // nothing and take blanks only where they name them.
    qi::rule<Iterator, std::string(), Skipper> quotedName;
    PhraseRule groupKeyword, groupRef, cueKeyword, cueRef, paletteKeyword, paletteRef,
               cuelistKeyword, cuelistRef, atLevel, switchOn, switchOff, highlightKeyword,
               selectCommand, recordKeyword, recordGroup, recordCue, recordPalette, recordCuelist,
               addKeyword, addCue, parkRange, unparkRange, parkChannel, unparkChannel, parkClear,
               patchDevice, patchRange, effectStart, effectCommand, commandLine;
    TokenRule deviceNumber, deviceRange, addDevices, removeDevices, deviceList, levelValue,
              dmxValue, levelUp, levelDown, fullLevel, channelAddress, channelRange, effectParameter;

    explicit Rules (A& a)
    {
        using qi::int_;
        using qi::double_;
        using qi::lit;
        using ascii::no_case;
        using ascii::char_;
        using boost::bind;
        // bind stores its own copy, so this local may go when the constructor ends. The group,
        // cue, palette and cuelist keyword actions get this string, not the spelling that was
        // typed.
        const std::string none;

        // lexeme keeps the blanks inside the name. At least one character and the closing quote
        // are required, and a name action runs only after that quote.
        quotedName = qi::lexeme['"' >> +(char_ - '"') >> '"'];

        // The longest spelling comes first: with "g" in front, "group 3" would match just the g
        // and then fail on "roup".
        groupKeyword = no_case[lit ("group") | lit ("grp") | lit ("g")];
        groupRef = groupKeyword[bind (&A::onGroupKeyword, &a, none)]
                   >> (quotedName[bind (&A::onGroupName, &a, _1)] | int_[bind (&A::onGroupNumber, &a, _1)]);
        cueKeyword = no_case[lit ("cue") | lit ("c")];
        cueRef = cueKeyword[bind (&A::onCueKeyword, &a, none)]
                 >> (quotedName[bind (&A::onCueName, &a, _1)] | int_[bind (&A::onCueNumber, &a, _1)]);
        paletteKeyword = no_case[lit ("palette") | lit ("pal") | lit ("p")];
        paletteRef = paletteKeyword[bind (&A::onPaletteKeyword, &a, none)]
                     >> (quotedName[bind (&A::onPaletteName, &a, _1)] | int_[bind (&A::onPaletteNumber, &a, _1)]);
        cuelistKeyword = no_case[lit ("cuelist") | lit ("cl")];
        cuelistRef = cuelistKeyword[bind (&A::onCuelistKeyword, &a, none)]
                     >> (quotedName[bind (&A::onCuelistName, &a, _1)] | int_[bind (&A::onCuelistNumber, &a, _1)]);

        deviceNumber = int_[bind (&A::onDevice, &a, _1)];
        deviceRange = int_[bind (&A::onDeviceRangeStart, &a, _1)] >> '/' >> int_[bind (&A::onDeviceRangeEnd, &a, _1)];
        addDevices = *ascii::space >> char_ ('+')[bind (&A::onSelectionPlus, &a, _1)] >> *ascii::space >> (deviceRange | deviceNumber);
        removeDevices = *ascii::space >> char_ ('-')[bind (&A::onSelectionMinus, &a, _1)] >> *ascii::space >> (deviceRange | deviceNumber);
        // The range must be tried first, or "1/4" would stop after the 1. A single 7 therefore
        // reports onDeviceRangeStart(7) and then onDevice(7).
        deviceList = (deviceRange | deviceNumber) >> *(addDevices | removeDevices);

        levelValue = double_[bind (&A::onLevelPercent, &a, _1)];
        // The action runs before the "d" is looked for, so "@50" reports onLevelDmx(50) and then
        // onLevelPercent(50); the last call is the valid one. "@128d" reports onLevelDmx(128)
        // alone.
        dmxValue = double_[bind (&A::onLevelDmx, &a, _1)] >> no_case[lit ('d')];
        levelUp = char_ ('+')[bind (&A::onLevelPlus, &a, _1)] >> (dmxValue | levelValue);
        levelDown = char_ ('-')[bind (&A::onLevelMinus, &a, _1)] >> (dmxValue | levelValue);
        fullLevel = no_case[lit ("full")][bind (&A::onLevelFull, &a)];
        // The signed forms come first because double_ accepts a sign itself: "@+10" would
        // otherwise be read as the absolute level 10 and onLevelPlus would never run.
        atLevel = char_ ('@')[bind (&A::onAt, &a, _1)] >> (levelUp | levelDown | dmxValue | levelValue | fullLevel);
        switchOn = no_case[lit ("on")][bind (&A::onLevelFull, &a)];
        switchOff = no_case[lit ("off")][bind (&A::onLevelOff, &a)];
        highlightKeyword = no_case[lit ("highlight") | lit ("hl")][bind (&A::onHighlight, &a)];
        selectCommand = (groupRef | deviceList) >> (atLevel | switchOn | switchOff | highlightKeyword);

        recordKeyword = no_case[lit ("record") | lit ("rec") | lit ("r")][bind (&A::onRecordKeyword, &a)];
        recordGroup = recordKeyword >> groupRef;
        recordCue = recordKeyword >> cueRef;
        recordPalette = recordKeyword >> paletteRef;
        // "rec cl 5" gets here after three failed attempts: onRecordKeyword runs four times in
        // all, and onCueKeyword once for the "c" of "cl", before onCuelistKeyword and
        // onCuelistNumber(5).
        recordCuelist = recordKeyword >> cuelistRef;
        addKeyword = no_case[lit ("add") | lit ("a")][bind (&A::onAddKeyword, &a)];
        addCue = addKeyword >> cueRef;

        channelAddress = int_[bind (&A::onUniverse, &a, _1)] >> ':' >> int_[bind (&A::onChannel, &a, _1)];
        // Both ends report through onUniverse and onChannel; the onChannelRange call between them
        // is what marks the second pair as the end of the range.
        channelRange = channelAddress >> lit ('/')[bind (&A::onChannelRange, &a)] >> channelAddress;
        parkRange = no_case[lit ("park")][bind (&A::onParkKeyword, &a)] >> channelRange;
        unparkRange = no_case[lit ("unpark")][bind (&A::onUnparkKeyword, &a)] >> channelRange;
        parkChannel = no_case[lit ("park")][bind (&A::onParkKeyword, &a)] >> channelAddress;
        unparkChannel = no_case[lit ("unpark")][bind (&A::onUnparkKeyword, &a)] >> channelAddress;
        parkClear = no_case[lit ("park")][bind (&A::onParkKeyword, &a)]
                    >> no_case[lit ("clear") | lit ("c")][bind (&A::onParkClear, &a)];
        patchDevice = no_case[lit ("patch")][bind (&A::onPatchKeyword, &a)]
                      >> int_[bind (&A::onPatchDevice, &a, _1)] >> '@' >> channelAddress;
        // "patch 1/4 @ 2:10" first runs patchDevice, which reports onPatchDevice(1) and fails at
        // the slash; then this rule reports 1 and 4 as the range.
        patchRange = no_case[lit ("patch")][bind (&A::onPatchKeyword, &a)]
                     >> int_[bind (&A::onPatchDeviceRangeStart, &a, _1)] >> '/'
                     >> int_[bind (&A::onPatchDeviceRangeEnd, &a, _1)] >> '@' >> channelAddress;

        effectStart = no_case[lit ("fx")][bind (&A::onFxKeyword, &a)] >> quotedName[bind (&A::onEffectName, &a, _1)];
        effectParameter = double_[bind (&A::onEffectParameter, &a, _1)];
        effectCommand = effectStart >> *effectParameter;

        // parkRange and unparkRange must stay ahead of their single-channel forms, which would
        // accept "park 1:5" out of "park 1:5/1:8" and leave the rest unread.
        commandLine = selectCommand | recordGroup | recordCue | recordPalette | recordCuelist
                    | parkRange | parkChannel | unparkRange | unparkChannel | parkClear
                    | patchDevice | patchRange | effectCommand | addCue;
    }
};

CommandGrammar::CommandGrammar (CommandParseActions& actions)
    : rules (std::make_unique<Rules> (actions))
{
}

// Defined here, where Rules is a complete type, as unique_ptr needs for deleting it.
CommandGrammar::~CommandGrammar() = default;

// False does not mean that no action ran: "5" alone is no command, yet it has already reported
// device 5.
bool CommandGrammar::parse (const std::string& line) const
{
    auto position = line.cbegin();
    const auto end = line.cend();
    // The matcher's own result is not the answer: a command followed by
    // anything but white space leaves the position short of the end.
    qi::phrase_parse (position, end, rules->commandLine, ascii::space);
    return position == end;
}
