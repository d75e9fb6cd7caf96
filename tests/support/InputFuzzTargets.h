/*
    The fuzz targets of the outside inputs, for the mutation driver in
    InputFuzz.h: surface packets, stored trigger texts, DMX output rows, the
    Gx2 show image, direct-control lists, show files opened through the real
    open sequence (seeded also with hostile shows; an input that takes more
    than a second of CPU time fails), MIDI into the event handler, Strobox
    replies and the online fixture library's pages. Each checks what an
    accepted input must hold. Used by
    the tests (a couple of seconds each) and bench/InputFuzz (as long as asked).
    Message thread of a process without windows; the show-file target writes
    files in the given folder.
*/
#pragma once

#include "InputFuzz.h"
#include "core/ConsoleLog.h"
#include "core/OutsideText.h"

#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "database/ThingModel.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxOutputRow.h"
#include "engine/outputs/Gx2ShowImageReader.h"
#include "engine/outputs/Gx2ShowRecorder.h"
#include "engine/outputs/SimulatedStrobox.h"
#include "engine/outputs/StroboxDriver.h"
#include "fixtures/FixtureProxyFactory.h"
#include "fixtures/OnlineLibraryPageParser.h"
#include "events/DirectControlTarget.h"
#include "events/EventSource.h"
#include "triggers/HalvixEventHandler.h"
#include "triggers/PendraPackets.h"
#include "events/RemoteActionTargets.h"
#include "triggers/ShowControlTarget.h"
#include "events/TriggerText.h"

#include <juce_audio_basics/midi/juce_MidiDataConcatenator.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace inputfuzz
{
// Reads the show's structured settings through the bounded readers; true when the audio state parsed.
inline bool readStructuredSettings (std::string& why)
{
    // With no such setting stored the text is empty. Only this setting decides the return value;
    // the placement and the refresh rates below are read for what they might break.
    const auto audio = ThingModel::getStringValue ("AudioMidiSettings", {});
    const auto parsed = parseOutsideXml (audio);
    // The size is counted in UTF-8 bytes, not characters, so a text of accented letters reaches
    // the bound with fewer characters. Beyond the bound the reader has to return null, however
    // well formed the text is.
    if (parsed != nullptr && audio.getNumBytesAsUTF8() > maxOutsideXmlBytes)
        why = "an XML setting beyond the size bound was parsed";
    (void) shortOutsideText (ThingModel::getStringValue ("LibraryPos", {}), 256);
    // One variable serves all rows. It is judged only when the parse returns true, so whatever a
    // refused row leaves in it does not matter.
    float rate = 40.0f;
    for (auto& row : ThingModel::getValues ("DmxRefreshRate"))
        if (DmxOutputRow::parseRefreshRate (row, rate) && ! std::isfinite (rate))
            why = "a refresh rate that is no number was taken";
    return parsed != nullptr;
}

// The length comes from strlen, so a seed with a zero byte inside would be cut there. Such seeds
// are written as FuzzBytes lists instead, as the UTF-16 library page is.
inline FuzzBytes bytesOf (const char* text)
{
    return FuzzBytes (text, text + std::strlen (text));
}

// Mutated bytes need not be valid UTF-8 and may hold zeros, so the text targets make their string
// here, with the length passed along, and not from a zero-terminated pointer.
inline juce::String textOf (const FuzzBytes& bytes)
{
    return textFromOutsideBytes (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size());
}

// Both operands are std::vector, so argument-dependent lookup searches std and not this namespace.
// A function that joins seeds with + therefore needs its using-directive for inputfuzz before the
// first use.
inline FuzzBytes operator+ (FuzzBytes a, const FuzzBytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// One Strobox message: 0x7E, label, payload length low byte first, payload, 0xE7.
inline FuzzBytes stroboxMessage (uint8_t label, const FuzzBytes& payload)
{
    // The length field has 16 bits: a payload of 260 bytes (0x0104) gives 0x04, 0x01, and the
    // whole message is 265 bytes long. A payload of 65536 bytes or more would not fit the field.
    FuzzBytes m { 0x7E, label, (uint8_t) payload.size(), (uint8_t) (payload.size() >> 8) };
    m.insert (m.end(), payload.begin(), payload.end());
    m.push_back (0xE7);
    return m;
}

// The remote actions' show-control and direct-control ends: each value must
// lie in the range its target takes.
class RangeCheckingTargets : public ShowControlTarget,
                             public DirectControlTarget
{
public:
    // Empty while every value was in range. The owner copies the text into its report and clears
    // it, otherwise one bad value would be reported again for each later input.
    std::string broken;

    void submasterRunPause (int) override {}
    void submasterNext (int) override {}
    void submasterPrevious (int) override {}
    // The range is written as what must hold, so a NaN fails too: both comparisons are false for
    // it. The speed and the direct-control level rely on the same form.
    void setGrandMaster (double level) override { check (level >= 0.0 && level <= 255.0, "grand master outside 0 to 255"); }
    void setSpeedPercent (double percent) override { check (percent >= 10.0 && percent <= 400.0, "speed outside 10 to 400 %"); }
    // A tempo has no upper limit here, so infinity would pass the comparison alone; isfinite is
    // what rejects it.
    void setTempoBpm (double bpm) override { check (std::isfinite (bpm) && bpm > 0.0, "tempo not a positive number"); }
    void tapTempo() override {}
    void resyncFx() override {}
    void resetOutput() override {}
    void setDirectControl (const juce::String&, float level) override
    {
        check (level >= 0.0f && level <= 1.0f, "direct-control level outside 0 to 1");
    }
    void cancelDirectControl (const juce::String&) override {}

private:
    void check (bool holds, const char* why)
    {
        // Keeps the first broken rule until the text is cleared. One input can carry several
        // messages, and a later bad value does not replace the first.
        if (! holds && broken.empty())
            broken = why;
    }
};

// Makes a packet of zeros behind a four-letter tag. The size must be at least 4 for the copy.
inline FuzzBytes tagged (const char* tag, std::size_t size, uint8_t byte10 = 0, uint8_t byte11 = 0)
{
    FuzzBytes p (size, 0);
    std::memcpy (p.data(), tag, 4);
    // Bytes 10 and 11 carry a discovery reply's type, low byte first: 0 and 7 give 0x0700, which
    // is 1792. A five-byte packet has no such bytes and is left as tag and zero.
    if (size > 11) { p[10] = byte10; p[11] = byte11; }
    return p;
}
} // namespace inputfuzz

inline FuzzTarget surfacePacketTarget()
{
    using namespace inputfuzz;
    // Two of the tags, PIDD and BSPP, belong to neither parser, so the seeds also cover whole
    // packets that both have to refuse.
    return { "surface-packets",
             { tagged ("BSPR", 28, 0, 7), tagged ("BSPR", 64, 0, 9), tagged ("PODD", 40), tagged ("PIDD", 41), tagged ("BSPP", 5) },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 // Both parsers get every packet, whatever its tag, so each is also tried on the
                 // other's packets. The tag checks below then catch one that took a foreign
                 // packet.
                 const auto reply = PendraPackets::parseDiscoveryReply (p.data(), p.size());
                 const auto input = PendraPackets::parseSurfaceInput (p.data(), p.size());
                 if ((reply || input) && p.size() < PendraPackets::inputSize)
                     why = "accepted a packet shorter than 28 bytes";
                 if (reply && std::memcmp (p.data(), "BSPR", 4) != 0)
                     why = "accepted a discovery reply without its tag";
                 if (input && std::memcmp (p.data(), "PODD", 4) != 0)
                     why = "accepted a surface input without its tag";
                 return reply.has_value() || input.has_value();
             } };
}

inline FuzzTarget triggerTextTarget()
{
    using namespace inputfuzz;
    // The seeds mix the stored number lists with a key description and with malformed lists: a
    // negative number, one too large for an int, and empty fields.
    return { "trigger-texts",
             { bytesOf ("65,0"), bytesOf ("112,2"), bytesOf ("144,60,127"), bytesOf ("176,7,100"), bytesOf ("240,1,2,3,247"),
               bytesOf ("1,2,3,4"), bytesOf ("ctrl + shift + R"), bytesOf ("-1,99999999999,,"), bytesOf ("0") },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 const auto text = textOf (p);
                 KeyStroke key;
                 juce::MidiMessage midi;
                 PendraEvent event;
                 bool accepted = false;
                 // The results are joined with |= and not ||, which would skip the remaining
                 // parsers as soon as one accepted. This way every parser sees every text.
                 accepted |= TriggerText::parseKey (text, key);
                 accepted |= TriggerText::parseKeyDescription (text, key);
                 accepted |= TriggerText::parsePendra (text, event);
                 (void) TriggerText::keyFromTriggerString (text);
                 (void) TriggerText::midiFromTriggerString (text);
                 // A round trip: what was parsed is printed and has to parse again. The rule is
                 // that the printed form is accepted; the two messages are not compared byte by
                 // byte.
                 if (TriggerText::parseMidi (text, midi))
                 {
                     accepted = true;
                     (void) TriggerText::describeMidi (midi);
                     juce::MidiMessage again;
                     if (! TriggerText::parseMidi (TriggerText::printMidi (midi), again))
                         why = "a printed MIDI message does not read back";
                 }
                 // Each source number from 0 to 5 describes the same text, also when the parser
                 // for that source refused it, since a stored trigger can pair any source with any
                 // text.
                 for (int source = 0; source <= 5; ++source)
                     (void) TriggerText::describeTrigger (source, text);
                 return accepted;
             } };
}

inline FuzzTarget dmxOutputRowTarget()
{
    using namespace inputfuzz;
    // The row 2|24.5 is a refresh rate and the others are outputs. Both parsers run on each input,
    // so each also meets rows written for the other.
    return { "dmx-output-rows",
             { bytesOf ("3|ARTNET|255|6454|255.255.255.255|0|0"), bytesOf ("7|STROBOX2|3|0|1"), bytesOf ("8|STROBOXGX2|1|12345|0"),
               bytesOf ("2|24.5"), bytesOf ("4|ARTNET|1|6454|127.0.0.1|15|32767") },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 const auto text = textOf (p);
                 float rate = 0;
                 (void) DmxOutputRow::parseRefreshRate (text, rate);
                 // The result is a kind with its fields, so the rules depend on the kind: the port
                 // is judged for Art-Net alone, and a refused row has to carry its reason.
                 const auto row = DmxOutputRow::parse (text);
                 if (row.kind == DmxOutputRow::Kind::artNet && (row.port < 1 || row.port > 65535))
                     why = "accepted an Art-Net port outside 1 to 65535";
                 if (row.kind == DmxOutputRow::Kind::refused && row.refusal.isEmpty())
                     why = "refused a row without saying why";
                 // Only the three output kinds count as accepted; any other result, a refusal
                 // included, counts as not accepted.
                 return row.kind == DmxOutputRow::Kind::artNet || row.kind == DmxOutputRow::Kind::strobox
                        || row.kind == DmxOutputRow::Kind::stroboxGx2;
             } };
}

inline FuzzTarget gx2ShowImageTarget()
{
    // The seed is recorded by the real recorder and not written out by hand, so it follows the
    // recorder's format when that changes.
    FuzzBytes seed;
    {
        Gx2ShowRecorder recorder;
        recorder.prepare (4, 25.0);
        recorder.start();
        for (uint8_t i = 0; i < 4; ++i)
        {
            // Over the four frames channel 1 runs 0, 1, 2, 3 and channel 3 runs 0, 2, 4, 6, while
            // the other two hold 0 and 200, so the recording has both moving and still channels.
            const uint8_t frame[] = { i, 0, (uint8_t) (2 * i), 200 };
            recorder.sendFrame (frame, 4);
        }
        const auto block = recorder.getImage();
        // A header built here replaces the first 256 bytes of the recorded block; only the records
        // behind them are kept.
        Gx2ShowHeader header;
        header.setChannelCount (4);
        // The count is worked out from the size, at 10 bytes a record for these four channels: 40
        // bytes after the header make 4 records. Another channel count above would need another
        // divisor.
        header.setRecordCount ((uint32_t) ((block.getSize() - 256) / 10));
        // Comes after both counts are set, so that the checksum is made from the final header. Set
        // a field later and the seed would no longer match its own checksum.
        header.updateCrc();
        seed.assign (header.data(), header.data() + 256);
        seed.insert (seed.end(), (const uint8_t*) block.getData() + 256, (const uint8_t*) block.getData() + block.getSize());
    }
    // The hot region of 300 bytes takes in the 256-byte header and the first 44 bytes of records,
    // so most mutations land where the counts and the checksum are.
    return { "gx2-show-image", { seed }, 300, [] (const FuzzBytes& p, std::string& why) {
                Gx2ShowImage image;
                juce::String error;
                const bool ok = readGx2ShowImage (p.data(), p.size(), image, error);
                // The error text is what an operator would be shown, so a refusal without one
                // breaks the rule.
                if (! ok && error.isEmpty())
                    why = "refused an image without saying why";
                return ok;
            } };
}

inline FuzzTarget directControlTarget()
{
    using namespace inputfuzz;
    // Manual frames: the engine computes a frame when the target calls runFrame. The shared
    // pointer lets the target be copied, as std::function requires, with all copies using one
    // engine that lives as long as the last of them.
    auto engine = std::make_shared<DmxEngine> (DmxEngine::StartMode::manualFrames);
    return { "direct-control-lists",
             { bytesOf ("1,2,3"), bytesOf (" 10, 512 ,0"), bytesOf ("4095,4096,99999999999"), bytesOf (",,,"), bytesOf ("7") },
             64,
             [engine] (const FuzzBytes& p, std::string&) {
                 const auto text = inputfuzz::textOf (p);
                 // The first byte doubles as the level, scaled into 0 to 1: a text that starts
                 // with '1' (49) gives about 0.19, and an empty one gives 0.
                 engine->setDirectControl (text, (float) (p.empty() ? 0 : p[0]) / 255.0f);
                 engine->runFrame();
                 // The same text is cancelled after its frame, so that levels set by one input do
                 // not pile up in the engine for the next.
                 engine->cancelDirectControl (text);
                 // Accepted tells only that the text has the characters of a list. No rule is
                 // reported by this target; a failure shows as a crash or a sanitizer stop.
                 return text.containsOnly ("0123456789, ");
             } };
}

namespace inputfuzz
{
// A new show with a look, changed by the statements, as bytes.
inline FuzzBytes showSeed (const juce::File& file, const juce::StringArray& statements)
{
    // Stays empty when the show cannot be created. The driver takes an empty seed: it skips the
    // mutations that need a byte and still inserts into it.
    FuzzBytes seed;
    if (! createShowDatabase (file.getFullPathName()))
        return seed;
    LookModel look;
    // Created before the statements run, because some of them rename the looks or select from them
    // and would touch no row in a show without one.
    look.create ("Warm", "", false, -1);
    for (auto& statement : statements)
        HalvixDatabase::getInstance()->execDML (statement);
    // Must come before the file is read: closing completes the file on disk and frees the one
    // shared database for the next seed.
    HalvixDatabase::getInstance()->close();
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    seed.assign ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
    return seed;
}

// The shapes of hostile shows: long separated lists in every text setting,
// names of a megabyte (devices numbered 1 and 0, a look on a fader, a fader page) and the int
// limits in stored addresses.
inline juce::StringArray hostileShowStatements (int shape)
{
    // Returns the repeated item as a quoted SQL string. The items hold no quote of their own,
    // which would end the string early.
    const auto list = [] (const char* item, int times) { return "'" + juce::String::repeatedString (item, times) + "'"; };
    if (shape == 0)
    {
        // The separator for each setting follows from the number of statements so far. The DELETE
        // makes that 1 for the first name, which gets "9,"; the second gets "1 ", the third "1|",
        // and so on round. Adding a name in the middle shifts the separators of all that follow.
        const char* separated[] = { "1|", "9,", "1 " };
        // The schema version row stays, since it tells the program what kind of show it opens. The
        // other settings go, so that the inserted rows are the only ones under their names.
        juce::StringArray statements { "DELETE FROM Things WHERE Name <> 'SchemaVersion'" };
        for (auto* name : { "DmxOutput", "DmxRefreshRate", "AudioMidiSettings", "BtnTabName", "CuelistPlayImmediate",
                            "DevGridPos", "DeviceWindowZoom", "DevicesGrid", "DevicesWindowTab", "Fonts", "LumetraPos",
                            "LibraryPos", "MasterTempo", "OscIn", "OscOn", "OscOut", "OscOutAdd", "ShowBeams",
                            "WindowSnap", "deviceBgImage" })
            statements.add ("INSERT INTO Things (Name, Value) VALUES ('" + juce::String (name) + "', "
                            + list (separated[statements.size() % 3], 40000) + ")");
        // The || outside the quotes is SQL's joining of two strings. The row stored is ARTNET| and
        // then a number of 100000 digits, which no integer type holds.
        statements.add ("INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'ARTNET|' || " + list ("9", 100000) + ")");
        statements.add ("INSERT INTO EventMappings (Source, Event, Action, ActionParam) VALUES (1, 'escape', 19, "
                        + list ("1,", 40000) + ")");
        return statements;
    }
    if (shape == 1)
    {
        // 1 << 20 is 1048576 characters. The same text goes into all the names below, so one show
        // tries each place that could quote a name whole.
        const auto megabyte = list ("W", 1 << 20);
        return { "INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                 "VALUES (424242, " + megabyte + ", 0, 0, 1), (424242, " + megabyte + ", 0, 0, 0)",
                 "UPDATE Looks SET Name = " + megabyte,
                 "INSERT INTO ShowControls (LookID, CuelistID, PositionInGrid, IsButton, Name) "
                 "SELECT LookID, -1, 0, 0, '' FROM Looks", // a fader named by its look
                 "INSERT INTO Things (Name, Identifier, Value) VALUES ('SubmasterTabName', 0, " + megabyte + ")" };
    }
    // Any shape other than 0 and 1 ends here. The limits are those of a 32-bit int, where adding 1
    // to 2147483647 or negating -2147483648 overflows. SQLite stores integers in up to 64 bits, so
    // both reach the program unchanged.
    juce::StringArray statements;
    for (auto* limit : { "2147483647", "-2147483648" })
        statements.add ("INSERT INTO PatchedFixtures (FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) "
                        "VALUES (-1, 'edge', " + juce::String (limit) + ", " + limit + ", " + limit + ")");
    statements.add ("INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'ARTNET|2147483647|65535|127.0.0.1|2147483647|32767')");
    return statements;
}

// Every console line while it exists: a line longer than a shown stored text
// and its words breaks the rule.
class ConsoleLineCheck final : public ConsoleTextSink
{
public:
    // Takes the place of the console panel. The destructor sets none and does not restore an
    // earlier one, so two of these must not overlap.
    ConsoleLineCheck() { setConsolePanel (this); }
    ~ConsoleLineCheck() override { setConsolePanel (nullptr); }

    void appendConsoleText (const juce::String& line) override
    {
        // Only the first 80 characters are kept, so that the report of an overlong line does not
        // itself print a megabyte. When several lines are too long, the last one is reported.
        if (line.length() > maxLineLength)
            tooLong = line.substring (0, 80).toStdString();
    }

    // The 300 characters are room for the program's own words around a quoted text, which is
    // itself cut to maxShownOutsideChars.
    static constexpr int maxLineLength = maxShownOutsideChars + 300;
    std::string tooLong;
};
} // namespace inputfuzz

// Mutated show files, opened as the program opens them; a show that opens is
// read (its looks, settings, patch, output rows and event mappings) and closed.
inline FuzzTarget showFileTarget (const juce::File& folder)
{
    using namespace inputfuzz;
    // The first seed is an ordinary show without extra statements; the three hostile shapes
    // follow. All are built once, when the target is made, and each is written to its own file in
    // the folder.
    std::vector<FuzzBytes> seeds { showSeed (folder.getChildFile ("Seed.lsf"), {}) };
    for (int shape = 0; shape < 3; ++shape)
        seeds.push_back (showSeed (folder.getChildFile ("Shape" + juce::String (shape) + ".lsf"),
                                   hostileShowStatements (shape)));
    const auto path = folder.getChildFile ("Mutated.lsf").getFullPathName();
    // The path is captured by value because the target outlives this function. The hot region of
    // 4096 bytes covers the start of the file, where SQLite keeps its header and the root of the
    // schema, so most mutations test the opening itself.
    FuzzTarget target { "show-files", seeds, 4096, [path] (const FuzzBytes& p, std::string& why) {
                // JUCE deletes the file when it is given no bytes, so an empty input makes the
                // program open a path where no file is.
                juce::File (path).replaceWithData (p.data(), p.size());
                if (! openShowDatabase (path))
                {
                    // The database is one shared object. A refused show left open in it would be
                    // taken for the current show by whatever runs next.
                    if (HalvixDatabase::getInstance()->isOpen())
                        why = "a refused show stays open";
                    return false;
                }
                {
                    // Lives only in this block, so it judges the lines written while the show is
                    // read, not those of the opening before or the closing after.
                    ConsoleLineCheck console;
                    (void) LookModel::getCueLooks();
                    inputfuzz::readStructuredSettings (why);
                    juce::String unknown;
                    std::vector<int> unknownModes;
                    FixtureProxyFactory::getInstance()->recreateProxies (unknown, unknownModes);
                    // The factory is deleted with its proxies, so that none made from this show is
                    // left when the next input opens another.
                    FixtureProxyFactory::deleteInstance();
                    // The text for the message box arrives as one string with a line per entry, so
                    // the length rule is held against each line and not against the whole.
                    for (auto& line : juce::StringArray::fromLines (unknown))
                        if (line.length() > ConsoleLineCheck::maxLineLength)
                            why = "the unknown fixtures' box quotes a name whole";
                    // Each refusal is logged as the program would do it, with the stored row as
                    // its argument. The line goes to the console check above, which finds a row
                    // quoted in full.
                    for (auto& row : ThingModel::getValues ("DmxOutput"))
                        if (const auto parsed = DmxOutputRow::parse (row); parsed.kind == DmxOutputRow::Kind::refused)
                            logToConsole (parsed.refusalLogLine (row));
                    HalvixEventHandler::loadActionMappings();
                    // The empty list takes the show's mappings out again. They are held outside
                    // this block and would otherwise stay in force for later inputs and targets.
                    HalvixEventHandler::loadActionMappings ({});
                    if (! console.tooLong.empty())
                        why = "a console line quotes a stored text whole: " + console.tooLong;
                }
                HalvixDatabase::getInstance()->close();
                // The show opened, so the input counts as accepted even when a rule broke; the
                // driver counts broken inputs separately, by the text in why.
                return true;
            } };
    target.nestsAndStretches = true;
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    // A sanitizer build runs a show several times slower; a freeze still takes minutes.
    target.cpuSecondsPerInput = 20.0;
#else
    // The limit covers the whole run: writing the file, opening, reading and closing. Only CPU
    // time of this thread counts, so waiting for the disk does not.
    target.cpuSecondsPerInput = 1.0;
#endif
    return target;
}

// The structured settings of a show (the audio and MIDI state, a window
// placement, the refresh rate) given any text and read back as the program
// reads them when the show opens.
inline FuzzTarget showSettingTarget (const juce::File& folder)
{
    // One show file serves every input of this target; only the three settings in it change.
    const auto path = folder.getChildFile ("Settings.lsf").getFullPathName();
    createShowDatabase (path);
    FuzzTarget target { "show-settings",
                        { inputfuzz::bytesOf ("<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Card\">"
                                              "<MIDIINPUT name=\"Port 1\"/></DEVICESETUP>"),
                          inputfuzz::bytesOf ("<a x='/>'><![CDATA[</a>]]><!-- </a> --></a>"),
                          inputfuzz::bytesOf ("fs 100 100 400 300"), inputfuzz::bytesOf ("1|40"), inputfuzz::bytesOf ("..") },
                        64, [path] (const FuzzBytes& p, std::string& why) {
                            // Another target may have opened a show of its own meanwhile.
                            if (HalvixDatabase::getInstance()->getShowPath() != path)
                                openShowDatabase (path);
                            // All three settings get the same text, so each reader also meets text
                            // meant for another: the audio state may be a window placement and the
                            // refresh rate may be XML.
                            const auto text = inputfuzz::textOf (p);
                            auto& database = *HalvixDatabase::getInstance();
                            // One transaction for the three writes, so SQLite commits once per
                            // input and not three times, which lets far more inputs run in the
                            // same time.
                            database.beginTransaction();
                            for (auto* name : { "AudioMidiSettings", "LibraryPos", "DmxRefreshRate" })
                                ThingModel::setStringValue (name, text);
                            database.commitTransaction();
                            return inputfuzz::readStructuredSettings (why);
                        } };
    // Nested elements and stretched values suit this target because the audio state is XML.
    // cpuSecondsPerInput stays at 0, so time is not judged here.
    target.nestsAndStretches = true;
    return target;
}

// MIDI bytes as an input port delivers them: cut into messages by the
// framework's reader, handed to the event handler, whose mappings (notes and
// controllers on the grand master, speed, tempo and direct control) run when
// its timer dispatches them.
inline FuzzTarget midiEventTarget()
{
    using namespace inputfuzz;
    // Holds what the inputs share: the event handler with its mappings, the checking targets and
    // the reader that cuts the bytes. It is also the callback the reader hands its messages to.
    struct Rig
    {
        Rig()
        {
            // The handler's timer belongs to this thread; its callback is called here, never by a loop.
            ownsMessageManager = juce::MessageManager::getInstanceWithoutCreating() == nullptr;
            // Creates the manager when there is none, which is why the ownership flag is read
            // before this call. Read after it, the flag would be false and the destructor would
            // leave the manager behind.
            juce::MessageManager::getInstance();
            handler = HalvixEventHandler::getInstance();
            // The statuses match the seeds: 144 is 0x90 (note on), 128 is 0x80 (note off) and 176
            // is 0xB0 (controller), all on the first channel. Note 61 sets the direct control when
            // pressed and cancels it when released.
            const std::vector<EventMappingRecord> rows {
                { EventSource::midi, "144:60:100", RemoteAction::setGrandMaster, "" },
                { EventSource::midi, "176:7:0", RemoteAction::setSpeed, "" },
                { EventSource::midi, "176:8:0", RemoteAction::setTempo, "" },
                { EventSource::midi, "144:61:0", RemoteAction::directControl, "1,2,3" },
                { EventSource::midi, "128:61:0", RemoteAction::cancelDirectControl, "1,2,3" },
            };
            HalvixEventHandler::loadActionMappings (rows);
            // These are global pointers to a member of this rig, so the destructor has to clear
            // them before the member is gone.
            RemoteActionTargets::showControl = &targets;
            RemoteActionTargets::directControl = &targets;
        }
        ~Rig()
        {
            RemoteActionTargets::showControl = nullptr;
            RemoteActionTargets::directControl = nullptr;
            HalvixEventHandler::loadActionMappings ({});
            // The handler goes before the message manager, because its timer depends on that
            // manager.
            HalvixEventHandler::deleteInstance();
            if (ownsMessageManager)
            {
                // Done only when the rig made the manager; a manager that was there before belongs
                // to its maker. The objects registered for deletion at shutdown go first, while
                // the manager still exists for them.
                juce::DeletedAtShutdown::deleteAll();
                juce::MessageManager::deleteInstance();
            }
        }

        // The reader calls its callback through a template, so this method and the one for partial
        // sysex are found by name and signature and need no base class. Both must be there for the
        // call to compile.
        void handleIncomingMidiMessage (void*, const juce::MidiMessage& message)
        {
            handler->handleIncomingMidiMessage (nullptr, message);
        }
        void handlePartialSysexMessage (void*, const juce::uint8*, int, double) {}

        bool ownsMessageManager = false;
        HalvixEventHandler* handler = nullptr;
        RangeCheckingTargets targets;
        // Keeps an unfinished message from one input to the next: after the bytes 0x90, 60 the
        // next input can supply the velocity. A broken rule may therefore need the inputs before
        // it to show again.
        juce::MidiDataConcatenator reader { 4096 };
    };

    auto rig = std::make_shared<Rig>();
    // Some seeds leave out a repeated status byte (0xB0, 7, 127, 8, 0 is two controller messages),
    // and one has the clock byte 0xF8 between two such messages. The last is a note on without its
    // velocity.
    return { "midi-events",
             { { 0x90, 60, 100 }, { 0x80, 61, 64, 0x90, 61, 127 }, { 0xB0, 7, 127, 8, 0 }, { 0xB0, 8, 64, 0xF8, 8, 1 },
               { 0xF0, 1, 2, 3, 0xF7, 0x90, 60, 0 }, { 0xE0, 0, 64, 0xC0, 5, 0xD0, 9 }, { 0x90, 60 } },
             64,
             [rig] (const FuzzBytes& p, std::string& why) {
                 // The cast gives the template a pointer type to work with; a bare nullptr would
                 // not let it deduce one.
                 rig->reader.pushMidiData (p.data(), (int) p.size(), 0.0, (void*) nullptr, *rig);
                 // Read before the timer callback, which dispatches the waiting messages and so
                 // would change the count.
                 const bool taken = rig->handler->getPendingMidiCount() > 0;
                 rig->handler->timerCallback();
                 if (! rig->targets.broken.empty())
                 {
                     why = rig->targets.broken;
                     rig->targets.broken.clear();
                 }
                 return taken;
             } };
}

// Bytes from a Strobox interface as the driver reads them: a stream cut into
// messages with resynchronisation; every message taken has the label and the
// length asked for. The stream goes on from one input to the next.
inline FuzzTarget stroboxReplyTarget()
{
    // Opens the simulated interface through the same library calls as a real one. The order
    // matters: the simulation is installed before the library is loaded and a device opened, and
    // the destructor undoes the steps in reverse.
    struct Rig
    {
        Rig()
        {
            SimulatedStrobox::install ("987:gx2");
            loadD2xxLibrary();
            ftOpen (0, device);
            interface = SimulatedStrobox::get (0);
        }
        ~Rig()
        {
            stroboxCloseDevice (device);
            unloadD2xxLibrary();
            SimulatedStrobox::uninstall();
        }

        // Stays null when the open fails, and so may the interface below. Each input tests both
        // before use and reports the failure instead of crashing.
        FtHandle device = nullptr;
        SimulatedStrobox* interface = nullptr;
    };

    using namespace inputfuzz;
    auto rig = std::make_shared<Rig>();
    FuzzBytes memoryReply (260, 0x55);
    // The last seed starts with stray bytes that end in a false start byte. Read as a message from
    // there, the true start 0x7E becomes the label and 0x40, 0x02 the length, 576 bytes, far more
    // than follow. The reader has to find the real message again.
    return { "strobox-replies",
             { stroboxMessage (139, { 0x90 }) + stroboxMessage (139, { 60 }), stroboxMessage (64, { 0x01, 0xC0 }),
               stroboxMessage (198, { 0, 0, 0x10, 0, 0 }), stroboxMessage (3, { 2, 5, 0, 0, 0 }),
               stroboxMessage (200, memoryReply), FuzzBytes { 0x01, 0xE7, 0x7E } + stroboxMessage (64, { 2, 0x80 }) },
             16,
             [rig] (const FuzzBytes& p, std::string& why) {
                 if (rig->interface == nullptr || rig->device == nullptr)
                 {
                     why = "the simulated interface did not open";
                     return false;
                 }
                 rig->interface->injectRaw (p);
                 // The lengths are those of the seeds' payloads, so an unchanged seed is taken.
                 // Label 200 is left out here and asked for by itself after the loop.
                 const StroboxWantedMessage wanted[] = { { 139, 1 }, { 64, 2 }, { 198, 5 }, { 3, 5 } };
                 uint8_t payload[stroboxMaxReplyPayload + 8];
                 bool taken = false;
                 // A bound on the reads, so that a reader which kept returning messages without
                 // using up the stream could not hold the test for ever. A negative length ends
                 // the loop before that.
                 for (int reads = 0; reads < 4096; ++reads)
                 {
                     int label = -1;
                     const int length = stroboxReceiveAnyMessage (rig->device, wanted, 4, payload, label);
                     if (length < 0)
                         break;
                     taken = true;
                     // Checks the result against the request: the label returned has to be in the
                     // list, and the length has to be the one given for that label, not for
                     // another.
                     const auto match = std::find_if (std::begin (wanted), std::end (wanted),
                                                      [&] (const StroboxWantedMessage& w) { return w.label == label; });
                     if (match == std::end (wanted) || match->length != length)
                         why = "took a message with a label or length not asked for";
                 }
                 // Asks for the long reply in whatever the stream still holds. With |= the call is
                 // made even when the loop already took a message.
                 taken |= stroboxReceiveMessage (rig->device, 200, payload, 260) == 260;
                 return taken;
             } };
}

// A page of the online fixture library as its reply body arrives: read as
// text to its last byte, checked for an error page, cut into lines and every
// line read as every record kind. A body is refused exactly when it holds a
// character no page holds (a control character other than a tab and the line
// ends: as bytes, one below 0x20 or 0x7f when it has no UTF-16 mark). A line
// is taken only with its kind's exact number of fields (a channel mode's line
// with at least its id), names not empty, and numbers that read whole.
inline FuzzTarget libraryPageTarget()
{
    using namespace inputfuzz;
    // The seeds hold a good line of each record kind, an error page, and pages with a UTF-8 and a
    // UTF-16 mark. The last has a zero byte after its first line: a reader that stopped there
    // would take the rest for missing and the page for whole.
    return { "library-pages",
             { bytesOf ("12|Robe\n13|Martin\n"), bytesOf ("101|MAC 250|Moving head|2008\n102|Atomic|Strobe|"),
               bytesOf ("7|Mode 1\r\n8|Extended"), bytesOf ("5|1|Dimmer|Dim|0|0|7|0|255\n6|2|Pan|P|128|0|1|1|-1"),
               bytesOf ("60|1|0|1|0|255|Open|O\n61"), bytesOf ("Robe|Robin 600|Mode 2|77"),
               bytesOf ("<html><body>error</body></html>"), bytesOf ("\xEF\xBB\xBF" "1|Caf\xC3\xA9\n"),
               FuzzBytes { 0xFF, 0xFE, '1', 0, '|', 0, 'A', 0, '\n', 0 },
               FuzzBytes { '7', '|', 'M', 'o', 'd', 'e', '\n', 0, '<', 'h', 't', 'm', 'l', '>' } },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 using P = OnlineLibraryPageParser;
                 // Serves for single bytes and for decoded characters. The bytes of a UTF-8 letter
                 // such as 0xC3, 0xA9 are all 0x80 or above, so they do not count as control
                 // characters.
                 const auto isControl = [] (juce::juce_wchar c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f; };
                 // In UTF-16 a plain letter has a zero byte ('A' is 0x41, 0x00), so control bytes
                 // are normal there and say nothing about the text. The rule against taking them
                 // is therefore held only for bodies without this mark.
                 const bool utf16 = p.size() >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF));
                 const bool controlByte = std::any_of (p.begin(), p.end(), [&] (uint8_t b) { return isControl (b); });
                 int badLine = 0;
                 const auto read = P::readText (p.data(), p.size(), badLine);
                 if (! read)
                 {
                     // Holds for UTF-16 too: a control character there has a zero high byte, which
                     // itself counts as a control byte.
                     if (! controlByte)
                         why = "refused a body without a control byte";
                     return false;
                 }
                 const auto& text = *read;
                 if (! utf16 && controlByte)
                     why = "took a body with a control byte";
                 for (auto c : text)
                     if (isControl (c))
                         why = "took a text with a control character";
                 // An error page can be well-formed text, so it is looked for after the reading
                 // has succeeded. It counts as not accepted and none of its lines is parsed.
                 if (P::isErrorPage (text))
                     return false;
                 const auto lines = P::splitLines (text);
                 int breaks = 0;
                 for (auto c : text)
                     breaks += c == '\n' ? 1 : 0;
                 // A last line without a line end counts as a line, and an end after the last line
                 // adds none: "12|Robe\\n13|Martin\\n" has two breaks and two lines, "7|Mode
                 // 1\\r\\n8|Extended" has one break and also two lines.
                 if (lines.size() != breaks + (text.isEmpty() || text.endsWithChar ('\n') ? 0 : 1))
                     why = "the lines do not match the line breaks";

                 bool accepted = false;
                 // Takes the number of bars, one less than the number of fields: 1 for a
                 // manufacturer's id and name, 8 for the nine fields of a channel. With
                 // moreAllowed the number is a minimum.
                 const auto check = [&] (bool taken, const juce::String& line, int bars, bool moreAllowed,
                                         std::initializer_list<juce::String> names) {
                     if (! taken)
                         return;
                     accepted = true;
                     // The bars are counted from the line itself, apart from the parser, so a
                     // parser that dropped or joined fields is noticed.
                     const int found = line.length() - line.removeCharacters ("|").length();
                     if (line.containsChar ('\n') || found < bars || (! moreAllowed && found != bars))
                         why = "took a line with the wrong number of fields";
                     for (auto& name : names)
                         if (name.isEmpty())
                             why = "took a line with an empty name";
                 };
                 for (auto& line : lines)
                 {
                     const auto manufacturer = P::parseManufacturer (line);
                     // The empty name stands in when nothing was parsed. It is not judged, because
                     // check returns before the names when the line was not taken.
                     check (manufacturer.has_value(), line, 1, false, { manufacturer ? manufacturer->name : "" });
                     const auto fixture = P::parseFixture (line);
                     check (fixture.has_value(), line, 3, false, { fixture ? fixture->name : "" });
                     check (P::parseFixtureMode (line).has_value(), line, 1, false, {});
                     check (P::parseChannel (line).has_value(), line, 8, false, {});
                     const auto channelMode = P::parseChannelMode (line);
                     // A minimum of 0 bars: a channel mode's line may be an id alone, as "61" in
                     // the seeds.
                     check (channelMode.has_value(), line, 0, true, {});
                     if (channelMode && P::parseInt (line.upToFirstOccurrenceOf ("|", false, false)) != channelMode->id)
                         why = "a channel mode's id is not its first field";
                     check (P::parseChannelRange (line).has_value(), line, 7, false, {});
                     const auto lookup = P::parseFixtureModeLookup (line);
                     check (lookup.has_value(), line, 3, false,
                            { lookup ? lookup->manufacturerName : "x", lookup ? lookup->fixtureName : "x" });
                 }
                 return accepted;
             } };
}
