/*
 * Checks the program's translation from two sides. Some tests load, switch and save a language and
 * look at the installed table, the name lists and the console line. Others split the program's own
 * sources into tokens, collect the texts handed to the translation function or left outside it,
 * and compare them with the German table. The last ones open the program's windows in German,
 * gather the texts they show and report those still in English. The installed table and the
 * settings are shared by the whole process, so the fixtures put them back.
 */
#include "PreferencesTestSupport.h"
#include "app/Application.h"
#include "app/AppMenus.h"
#include "app/AppSettings.h"
#include "app/Gx2ShowWindow.h"
#include "app/HardwareComponent.h"
#include "core/ConsoleLog.h"
#include "app/Languages.h"
#include "app/PopupMenuChooser.h"
#include "app/PreferencesWindow.h"
#include "app/WindowedDialogService.h"
#include "database/CuelistModel.h"
#include "editors/DevicesWindow.h"
#include "editors/RecorderComponent.h"
#include "editors/Timeline.h"
#include "engine/DmxEngine.h"
#include "engine/DmxEngineLayer.h"
#include "showcontrol/ShowControlWindow.h"
#include "showcontrol/ShowPrefsWindow.h"
#include "support/JuceTestEnvironment.h"
#include "support/ShownTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
// What matters of a C++ source here: names, string literals (escapes resolved)
// and single punctuation marks; comments, character literals and numbers are dropped.
struct Token
{
    enum class Kind { name, text, mark } kind;
    // A text is held without its quotes, a mark is a single character.
    std::string value;
};

// Goes through the source once, and each branch moves i past what it has read. Comments are tried
// first, so that quotes inside them open no literal, and literals next, so that "//" inside a
// text, as in a web address, starts no comment.
std::vector<Token> tokenize (const std::string& s)
{
    std::vector<Token> tokens;
    for (size_t i = 0; i < s.size();)
    {
        const char c = s[i];
        if (s.compare (i, 2, "//") == 0)
        {
            // Without a further line break find gives npos, which is beyond the size and ends the
            // loop.
            i = s.find ('\n', i);
            continue;
        }
        if (s.compare (i, 2, "/*") == 0)
        {
            i = s.find ("*/", i + 2);
            // npos is kept as it is: adding 2 would wrap round to 1 and start the scan over from
            // the beginning of the file.
            i = i == std::string::npos ? i : i + 2;
            continue;
        }
        // Character literals take the same path although they are dropped, since a quote mark
        // written as a character would otherwise open a text.
        if (c == '"' || c == '\'')
        {
            std::string text;
            for (++i; i < s.size() && s[i] != c; ++i)
            {
                if (s[i] == '\\' && i + 1 < s.size())
                {
                    const char e = s[++i];
                    // An escaped quote or backslash stands for itself, and as it is consumed here
                    // it cannot end the literal.
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
                }
                else
                    text += s[i];
            }
            ++i;
            if (c == '"')
                tokens.push_back ({ Token::Kind::text, text });
            continue;
        }
        // The bounds check is part of the test, so the loop below can run up to the end of the
        // source.
        const auto isNamePart = [&s] (size_t j) { return j < s.size() && (std::isalnum ((unsigned char) s[j]) || s[j] == '_'); };
        if (isNamePart (i))
        {
            size_t end = i;
            // A dot belongs to the token only if that began with a digit: 0.5f is read and dropped
            // whole, while a.b gives a name, a mark and a name.
            while (isNamePart (end) || (end < s.size() && s[end] == '.' && std::isdigit ((unsigned char) c)))
                ++end;
            if (! std::isdigit ((unsigned char) c))
                tokens.push_back ({ Token::Kind::name, s.substr (i, end - i) });
            i = end;
            continue;
        }
        // Longer operators come apart, so "->" gives two marks; the searches here need just
        // brackets, commas, "?" and ":".
        if (! std::isspace ((unsigned char) c))
            tokens.push_back ({ Token::Kind::mark, std::string (1, c) });
        ++i;
    }
    return tokens;
}

// The text of an argument written as literals only ("a" "b"), or the two
// literal alternatives of a condition (c ? "a" : "b"); nothing for any other.
std::vector<std::string> literalTexts (const std::vector<Token>& argument)
{
    // Joins neighbouring literals as the compiler does, so "a" "b" gives "ab". An empty range or
    // any other token gives false and adds nothing.
    auto joined = [] (auto first, auto last, std::vector<std::string>& out) {
        std::string text;
        if (first == last)
            return false;
        for (auto t = first; t != last; ++t)
        {
            if (t->kind != Token::Kind::text)
                return false;
            text += t->value;
        }
        out.push_back (text);
        return true;
    };
    std::vector<std::string> texts;
    // The kind is checked as well, or a literal that is just "?" would pass for the operator. What
    // stands before the mark is ignored, so the condition may be any expression.
    auto question = std::find_if (argument.begin(), argument.end(), [] (auto& t) { return t.value == "?" && t.kind == Token::Kind::mark; });
    if (question == argument.end())
    {
        joined (argument.begin(), argument.end(), texts);
        return texts;
    }
    auto colon = std::find_if (question, argument.end(), [] (auto& t) { return t.value == ":" && t.kind == Token::Kind::mark; });
    if (colon == argument.end() || ! joined (question + 1, colon, texts) || ! joined (colon + 1, argument.end(), texts))
        texts.clear();
    // Cleared when one alternative is not a literal, because the first may already have been
    // added.
    return texts;
}

// The tokens of every source file of the program (tests and benchmarks aside), by path.
std::vector<std::pair<String, std::vector<Token>>> programSources()
{
    std::vector<std::pair<String, std::vector<Token>>> sources;
    const File root (LUMETRA_SOURCE_DIR);
    for (const auto& entry : RangedDirectoryIterator (root, true, "*.cpp;*.h"))
    {
        const auto path = entry.getFile().getRelativePathFrom (root);
        // The first folder of the path, as "app" for app/Languages.h; for a file directly in the
        // root it is the file's own name.
        const auto top = path.upToFirstOccurrenceOf ("/", false, false);
        if (top == "tests" || top == "bench" || top.startsWith ("build") || top.startsWith ("."))
            continue;
        sources.emplace_back (path, tokenize (entry.getFile().loadFileAsString().toStdString()));
    }
    return sources;
}

// Every text that the program's sources hand, as written, to the translation
// function, or to a helper that translates its text (with the tag it puts before
// it), with the file it is in. Texts put together at run time are not seen.
std::map<std::string, std::string> translatedTextsOfTheSources()
{
    // The second text of each pair is what the helper puts in front before it looks the text up,
    // so the table's key has it too.
    const std::map<std::string, std::string> translating {
        { "TRANS", "" }, { "translate", "" },
        // Helpers that pass their text arguments through the translation function.
        { "logError", "" }, { "showError", "" }, { "logWithArgument", "" }, { "HeaderCanvas", "" },
        { "makeButton", "" }, { "checkWholeNumber", "" },
        { "logLine", "[Event handler] " }, { "logDirectControl", "[Event handler] " },
    };
    std::map<std::string, std::string> texts;
    for (const auto& [path, tokens] : programSources())
    {
        // Written as a sum because size() - 1 would wrap round for a file without tokens.
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
        {
            const auto helper = translating.find (tokens[i].value);
            if (tokens[i].kind != Token::Kind::name || helper == translating.end() || tokens[i + 1].value != "(")
                continue;
            std::vector<std::vector<Token>> arguments (1);
            int depth = 0;
            // Starts at the call's own opening bracket, which makes the depth 1 and is not stored.
            // In f (a, g (b, c)) the first comma stands at depth 1 and starts a new argument; the
            // second stands at depth 2 and is stored as part of g's call, so f has two arguments.
            for (size_t j = i + 1; j < tokens.size(); ++j)
            {
                const auto& t = tokens[j];
                const bool mark = t.kind == Token::Kind::mark;
                if (mark && (t.value == "(" || t.value == "[" || t.value == "{") && depth++ == 0)
                    continue;
                // The depth is lowered only when the mark is a closing bracket, as the conditions
                // are tried from the left.
                if (mark && (t.value == ")" || t.value == "]" || t.value == "}") && --depth == 0)
                    break;
                if (mark && t.value == "," && depth == 1)
                    arguments.emplace_back();
                else
                    arguments.back().push_back (t);
            }
            // Each argument is tried, as a helper may take its text at any position; those that
            // are not literals give nothing. A text used in several files keeps the first one
            // found.
            for (auto& argument : arguments)
                for (auto& text : literalTexts (argument))
                    texts.emplace (helper->second + text, path.toStdString());
        }
    }
    return texts;
}

struct LanguageFixture : ::testing::Test
{
    JuceTestEnvironment env;
    ~LanguageFixture() override
    {
        // The table is global: left installed, it would translate the texts that later tests
        // expect in English.
        LocalisedStrings::setCurrentMappings (nullptr);
        takeAppSettings().reset();
    }

    // Taking the text also empties it, so the tests call this once before the step they look at
    // and compare just the lines written since.
    static String takeLog()
    {
        String text;
        takeStartupText (text);
        return text;
    }
};
} // namespace

TEST_F (LanguageFixture, englishMeansNoTableAndEnglishNames)
{
    takeLog();
    loadSavedLanguage();
    EXPECT_EQ (LocalisedStrings::getCurrentMappings(), nullptr);
    // The sizes are asserted because the lines below read fixed positions up to 9 and 20.
    ASSERT_EQ (eventSourceNames.size(), 10);
    ASSERT_EQ (remoteActionNames.size(), 21);
    EXPECT_EQ (eventSourceNames[6], "Pendra");
    EXPECT_EQ (remoteActionNames[17], "Show Control: SET TEMPO (60-187 BPM)");
    EXPECT_EQ (remoteActionNames[20], "DMX Output: CANCEL DIRECT CONTROL");
    EXPECT_EQ (takeLog(), "Language set to English\n");
}

// A choice saved while the table was still "German.language" keeps German.
TEST_F (LanguageFixture, germanSavedUnderItsOldFileNameIsStillLoaded)
{
    setAppSetting ("language", "German");
    takeLog();
    loadSavedLanguage();
    ASSERT_NE (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (takeLog(), "Sprache eingestellt auf Deutsch\n");
    // Loading also rewrites the setting, so the old name is gone from the next start on.
    EXPECT_EQ (getAppSetting ("language"), "Deutsch");
}

TEST_F (LanguageFixture, savedGermanIsLoadedAndTranslatesEveryName)
{
    setAppSetting ("language", "Deutsch");
    takeLog();
    loadSavedLanguage();
    ASSERT_NE (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (takeLog(), "Sprache eingestellt auf Deutsch\n");
    EXPECT_EQ (eventSourceNames[1], "Tastatur");
    EXPECT_EQ (remoteActionNames[3], "Bibliothek zeigen/verbergen");

    // Every name of both tables has a German text (the protocol names may stay as they are).
    const StringArray sameInGerman { "MIDI", "Audio", "Pendra", "Show Control: TAP TEMPO" };
    for (auto* names : { &eventSourceNames, &remoteActionNames })
        for (auto& n : *names)
            if (! sameInGerman.contains (n))
            {
                // The lists already hold translated names, so each is looked up among the table's
                // German values; a name with no entry would still be English and not be found
                // there.
                EXPECT_TRUE (LocalisedStrings::getCurrentMappings()->getMappings().getAllValues().contains (n)) << n;
            }

    // Every command of the application has a German name and description.
    LumetraApp app;
    Array<CommandID> ids;
    app.getAllCommands (ids);
    ASSERT_EQ (ids.size(), 11);
    for (auto id : ids)
    {
        ApplicationCommandInfo info (id);
        app.getCommandInfo (id, info);
        EXPECT_TRUE (LocalisedStrings::getCurrentMappings()->getMappings().getAllValues().contains (info.shortName)) << id;
        EXPECT_TRUE (LocalisedStrings::getCurrentMappings()->getMappings().getAllValues().contains (info.description)) << id;
        // The category is expected in English even with German installed.
        EXPECT_EQ (info.categoryName, "General");
    }
}

// Texts added after the last translation pass had no German; a text put together
// at run time cannot be looked up whole and is not seen here.
TEST_F (LanguageFixture, everyTextTheSourcesTranslateHasAGermanEntry)
{
    setLanguageFile (File (getLanguagesFolder() + "Deutsch.language"));
    ASSERT_NE (LocalisedStrings::getCurrentMappings(), nullptr);
    const auto german = LocalisedStrings::getCurrentMappings()->getMappings().getAllKeys();

    const auto texts = translatedTextsOfTheSources();
    // These two show that the scan works; if it found nothing, the loop below would pass without a
    // check. The second is a key made of a helper's tag and the text written at the call.
    ASSERT_EQ (texts.count ("Devices without a dimmer were left as they are: $1"), 1u);
    ASSERT_EQ (texts.count ("[Event handler] $1 is not open"), 1u);
    for (auto& [text, file] : texts)
        EXPECT_TRUE (german.contains (String::fromUTF8 (text.c_str()))) << file << ": \"" << text << "\"";
}

// A control character drawn inside a text shows as a box; only line breaks are meant.
TEST_F (LanguageFixture, noEntryOfALanguageTableHoldsAControlCharacter)
{
    ASSERT_FALSE (findLanguageFiles().isEmpty());
    for (auto& file : findLanguageFiles())
    {
        // False keeps the case of the keys, so two that differ just in case both stay in the table
        // and are checked.
        const LocalisedStrings table (file, false);
        const auto& mappings = table.getMappings();
        for (auto& key : mappings.getAllKeys())
            for (auto& text : { key, mappings[key] })
                for (auto c : text)
                    EXPECT_FALSE (c != '\n' && (c < 0x20 || c == 0x7f)) << file.getFileName() << ": \"" << text << "\"";
    }
}

TEST_F (LanguageFixture, switchingFromTheMenuStoresTheChoice)
{
    const File german (getLanguagesFolder() + "Deutsch.language");
    ASSERT_TRUE (findLanguageFiles().contains (german));

    // One call installs the table and saves the file's name without its extension as the setting.
    setLanguageFile (german);
    EXPECT_EQ (getAppSetting ("language"), "Deutsch");
    EXPECT_EQ (TRANS ("Ready!"), "Bereit!");

    setEnglishLanguage();
    EXPECT_EQ (getAppSetting ("language"), "English");
    EXPECT_EQ (TRANS ("Ready!"), "Ready!");
    // The name lists must follow the switch back too, not only texts translated at the moment they
    // are needed.
    EXPECT_EQ (eventSourceNames[1], "Keyboard");
}

TEST_F (LanguageFixture, missingFileInstallsAnEmptyTable)
{
    setAppSetting ("language", "Klingon");
    takeLog();
    loadSavedLanguage();
    // A language without a file gives an empty table, not a null one. Lookups return the text
    // unchanged, and the table has no language name, so the console line ends after "to ".
    ASSERT_NE (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (TRANS ("Ready!"), "Ready!");
    EXPECT_EQ (takeLog(), "Language set to \n");
}

TEST_F (LanguageFixture, aFileNamedEnglishMeansNoTable)
{
    // createTempFile only picks an unused name; the folder is made by the next call.
    auto folder = File::createTempFile ("langs");
    folder.createDirectory();
    auto english = folder.getChildFile ("English.language");
    english.replaceWithText ("language: Pirate\n\"Ready!\" = \"Arr!\"\n");
    // The file has its own language name and an entry for "Ready!", yet the file name alone
    // decides and nothing of it is installed.
    setLanguageFile (english);
    EXPECT_EQ (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (getAppSetting ("language"), "English");
    folder.deleteRecursively();
}

TEST_F (LanguageFixture, englishSavedByTheMenuIsNamedAtTheNextStart)
{
    setAppSetting ("language", "English");
    takeLog();
    loadSavedLanguage();
    EXPECT_EQ (LocalisedStrings::getCurrentMappings(), nullptr);
    EXPECT_EQ (takeLog(), "Language set to English\n");
}

namespace
{
// Every text the program's sources write as a literal.
StringArray literalTextsOfTheSources()
{
    StringArray texts;
    for (const auto& [path, tokens] : programSources())
    {
        for (auto& t : tokens)
            if (t.kind == Token::Kind::text)
                texts.add (String::fromUTF8 (t.value.c_str()));
    }
    // False compares with case, so "delete" and "Delete" both stay.
    texts.removeDuplicates (false);
    return texts;
}

// Every text the framework's sources hand to its translation function: what it
// offers for translation in the widgets, boxes and menus it draws itself.
StringArray textsTheFrameworkTranslates()
{
    StringArray texts;
    for (const auto& entry : RangedDirectoryIterator (File (LUMETRA_JUCE_MODULES_DIR), true, "*.cpp;*.h"))
    {
        const auto source = entry.getFile().loadFileAsString();
        // A plain search first, so that only the few files that can match are split into tokens.
        if (! source.contains ("TRANS"))
            continue;
        const auto tokens = tokenize (source.toStdString());
        for (size_t i = 0; i + 2 < tokens.size(); ++i)
        {
            if (tokens[i].kind != Token::Kind::name || tokens[i].value != "TRANS" || tokens[i + 1].value != "(")
                continue;
            std::string text;
            // Joins the literals directly after the bracket. A call with a variable, or the
            // definition of the function itself, gives empty text and is skipped.
            for (size_t j = i + 2; j < tokens.size() && tokens[j].kind == Token::Kind::text; ++j)
                text += tokens[j].value;
            if (! text.empty())
                texts.add (String::fromUTF8 (text.c_str()));
        }
    }
    texts.removeDuplicates (false);
    return texts;
}

// The phrases (two words joined by a blank or a dash) that the program's sources write
// outside the translation function: a console line holding one was put together in
// part from English, as a helper's text that the line adds to a translated one.
StringArray phrasesLeftOutOfTheTranslation()
{
    const std::set<std::string> translating { "TRANS", "translate" };
    // Two words of at least two small letters each: "cue list" matches, "Go to" does not, as its
    // first word has just one small letter. Single words would match too many harmless lines.
    const std::regex phrase ("[a-z]{2,}[ -][a-z]{2,}");
    StringArray phrases;
    for (const auto& [path, tokens] : programSources())
    {
        // Works as a stack. In f (TRANS ("a b") + "c d") the call to TRANS opens at depth 2 and 2
        // is stored; "a b" is passed over, the closing bracket removes the 2, and "c d" is then
        // kept.
        std::vector<int> translatedAt; // depths of the open translation calls
        int depth = 0;
        for (size_t i = 0; i < tokens.size(); ++i)
        {
            const auto& t = tokens[i];
            const bool mark = t.kind == Token::Kind::mark;
            if (mark && t.value == "(")
            {
                ++depth;
                if (i > 0 && translating.count (tokens[i - 1].value) > 0)
                    translatedAt.push_back (depth);
            }
            else if (mark && t.value == ")")
            {
                // Compared before the depth is lowered, because the stored number was taken after
                // its bracket had raised it.
                if (! translatedAt.empty() && translatedAt.back() == depth)
                    translatedAt.pop_back();
                --depth;
            }
            else if (t.kind == Token::Kind::text && translatedAt.empty() && std::regex_search (t.value, phrase))
            {
                const auto text = String::fromUTF8 (t.value.c_str());
                if (! (text.startsWithChar ('[') && text.trimEnd().endsWithChar (']'))) // a line's source tag
                    phrases.add (text);
            }
        }
    }
    phrases.removeDuplicates (false);
    return phrases;
}

// The console lines that hand a literal with words to logToConsole outside the
// translation function: only a line's bracketed source tag may stay as written.
std::map<std::string, std::string> untranslatedConsoleTexts()
{
    const std::set<std::string> translating { "TRANS", "translate" };
    std::map<std::string, std::string> texts;
    for (const auto& [path, tokens] : programSources())
    {
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
        {
            if (tokens[i].kind != Token::Kind::name || tokens[i].value != "logToConsole" || tokens[i + 1].value != "(")
                continue;
            // translatedBelow is the depth at which a translation call opened, or 0 outside of
            // one.
            int depth = 0, translatedBelow = 0;
            for (size_t j = i + 1; j < tokens.size(); ++j)
            {
                const auto& t = tokens[j];
                const bool mark = t.kind == Token::Kind::mark;
                if (mark && t.value == "(")
                {
                    ++depth;
                    // Set only from 0, so a translation call nested in another one cannot end the
                    // outer one too early.
                    if (translatedBelow == 0 && translating.count (tokens[j - 1].value) > 0)
                        translatedBelow = depth;
                }
                else if (mark && t.value == ")")
                {
                    if (depth == translatedBelow)
                        translatedBelow = 0;
                    // Back at 0 the bracket of logToConsole itself is closed and the line is done.
                    if (--depth == 0)
                        break;
                }
                else if (mark && t.value == "," && depth == 1)
                    break; // the beep flag
                else if (t.kind == Token::Kind::text && translatedBelow == 0)
                {
                    const auto text = String::fromUTF8 (t.value.c_str());
                    const bool tagOnly = text.startsWithChar ('[') && text.trimEnd().endsWithChar (']');
                    if (! tagOnly && text != "English" // the language named when no table is installed
                        && text.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"))
                        texts.emplace (t.value, path.toStdString());
                }
            }
        }
    }
    return texts;
}
} // namespace

TEST_F (LanguageFixture, everyConsoleLineGoesThroughTheTranslation)
{
    // Passes when the map is empty; otherwise every text is reported with its file, not just the
    // first.
    for (auto& [text, file] : untranslatedConsoleTexts())
        ADD_FAILURE() << file << ": \"" << text << "\"";
}

TEST_F (LanguageFixture, theMenuNamesEachLanguageByItsOwnName)
{
    StringArray items;
    const auto menu = createLanguageMenu (findLanguageFiles(), {});
    // The iterator stands before the first item, so next() has to run before getItem().
    for (PopupMenu::MenuItemIterator i (menu); i.next();)
        items.add (i.getItem().text);
    // English comes first although it needs no table file; German appears under its own name.
    EXPECT_EQ (items, StringArray ({ "English", "Deutsch" }));
}

TEST_F (LanguageFixture, everyLayerStateTheTimelineShowsHasAGermanText)
{
    setLanguageFile (File (getLanguagesFolder() + "Deutsch.language"));
    // A text without an entry comes back unchanged, so a difference proves that there is one. It
    // also means that no state may have the same word in both languages.
    for (int state = 0; state <= 7; ++state)
        EXPECT_NE (TRANS (DmxEngineLayer::getStateText (state)), DmxEngineLayer::getStateText (state)) << state;
}

namespace
{
// German chosen from the Help menu, over a copy of the demo show.
struct GermanWindows : MainWindowFixture
{
    GermanWindows()
    {
        registerToolWindowMakers();
        // The language is chosen through the menu item, as a user does, and before createWindow(),
        // so that the windows are built with the German table installed.
        const auto menu = createLanguageMenu (findLanguageFiles(), {});
        for (PopupMenu::MenuItemIterator i (menu); i.next();)
            if (i.getItem().text == "Deutsch")
                app.menuItemSelected (i.getItem().itemID, 0);
        EXPECT_EQ (TRANS ("Ready!"), "Bereit!");
        createWindow();
        const auto demo = File::getSpecialLocation (File::currentExecutableFile).getSiblingFile ("Demo.lsf");
        // The windows work on a copy, so the demo show beside the test program stays as it is.
        EXPECT_TRUE (demo.copyFileTo (show));
        EXPECT_TRUE (window().openShow (show));
        JuceTestEnvironment::runFor (20);
    }

    ~GermanWindows() override
    {
        // The chooser may hold a reference to a list local to the test, which is already gone by
        // now, so it is removed first.
        setPopupMenuChooser ({});
        // The preferences window may never have been opened; deleting null does nothing.
        delete getPreferences();
        LocalisedStrings::setCurrentMappings (nullptr);
    }

    void click (ToolWindowKind kind)
    {
        // triggerClick only posts the click, so the message loop has to run for a moment before
        // its effect can be seen.
        window().getButton (kind).triggerClick();
        JuceTestEnvironment::runFor (20);
    }

    static PreferencesWindow* getPreferences()
    {
        for (auto* w : snapWindows)
            if (auto* p = dynamic_cast<PreferencesWindow*> (w))
                return p;
        return nullptr;
    }

    PreferencesWindow& openPreferences()
    {
        EXPECT_TRUE (commandManager->invokeDirectly (AppCommandIds::preferencesCommand, false));
        JuceTestEnvironment::runFor (20);
        return *getPreferences();
    }

    Gx2Panel& openGx2Window()
    {
        window().openGx2StandaloneWindow();
        JuceTestEnvironment::runFor (20);
        return dynamic_cast<Gx2ShowWindow*> (window().getGx2ShowWindow())->getPanel();
    }

    // Looks at the component itself, then depth first through its children, and gives the first
    // match or null.
    template <class Kind>
    static Kind* findIn (Component& c)
    {
        if (auto* found = dynamic_cast<Kind*> (&c))
            return found;
        for (auto* child : c.getChildren())
            if (auto* found = findIn<Kind> (*child))
                return found;
        return nullptr;
    }

    File show = folder.file ("Demo.lsf");
};

// Reads the texts of the file chooser box the program's own boxes show, then closes it unanswered.
struct ChooserReader final : Timer
{
    // Polls by timer because the box runs its own modal loop: the test's code is held in the call
    // that opened it and cannot read the box itself.
    explicit ChooserReader (StringArray& t) : texts (t) { startTimer (20); }

    void timerCallback() override
    {
        auto& modal = *ModalComponentManager::getInstance();
        auto* box = dynamic_cast<FileChooserDialogBox*> (modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr);
        // The box may not be up yet, or another one may be on top; the timer then tries again 20
        // milliseconds later.
        if (box == nullptr || ! box->isShowing())
            return;
        shownTexts::add (*box, texts);
        read = true;
        stopTimer();
        // The result 0 means cancelled, so nothing is saved.
        box->exitModalState (0);
    }

    StringArray& texts;
    bool read = false;
};
} // namespace

// The texts found still English after the first German pass.
TEST_F (GermanWindows, theWindowsShowTheirTextsInGerman)
{
    // Gives back the German text itself if it was found, so that a failure prints "(not shown)"
    // beside the text that was wanted.
    const auto shownAs = [] (const StringArray& texts, const char* german) {
        return texts.contains (String::fromUTF8 (german)) ? String::fromUTF8 (german) : String ("(not shown)");
    };
    click (ToolWindowKind::patch);
    ASSERT_NE (patchWindow, nullptr);
    StringArray patchTexts;
    shownTexts::add (*patchWindow, patchTexts);
    click (ToolWindowKind::patch);

    auto& pages = openPreferences().getPanel();
    pages.setCurrentTabIndex (2);
    JuceTestEnvironment::runFor (20);
    StringArray audioTexts;
    shownTexts::add (*pages.audio, audioTexts);

    auto& gx2 = openGx2Window();

    click (ToolWindowKind::showControl);
    ASSERT_NE (showPrefsWindow, nullptr);

    DmxEngineLayer layer (DmxEngine::getInstance());
    // The time line names the cue list and its state, so it needs a real cue list of the demo
    // show, loaded but not started.
    CuelistModel (1).loadIntoLayer (layer);
    Timeline timeline (false);
    timeline.attachCuelist (1, &layer);

    const struct { const char* where; String shown; const char* german; } cases[] = {
        { "patch window, delete button", shownAs (patchTexts, "löschen"), "löschen" },
        { "DMX outputs, universes column", pages.hardware->getTable().getHeader().getColumnName (1), "Universen" },
        { "audio, output label", shownAs (audioTexts, "Ausgang:"), "Ausgang:" },
        { "MIDI, inputs label", shownAs (audioTexts, "Aktive MIDI-Eingänge:"), "Aktive MIDI-Eingänge:" },
        { "element properties, radio group off", showPrefsWindow->radioGroup.getTextFromValue (0), "Radiogruppe : AUS" },
        { "timeline, an idle cue list", timeline.getStatusText(), "Intro <inaktiv> 0:00:00" },
        { "Gx2, a loop delay of 0", gx2.delaySlider->getTextFromValue (0), "0 Sekunden" },
        { "Gx2, an endless loop", gx2.countSlider->getTextFromValue (101), "Endlos wiederholen" },
    };
    for (auto& c : cases)
        EXPECT_EQ (c.shown, String::fromUTF8 (c.german)) << c.where;
}

// A text is still English when the German table has another text for it, or
// when the sources write it as a literal and it is no German text.
TEST_F (GermanWindows, noWindowShowsATextLeftEnglish)
{
    StringArray shown;
    // Adds what is on the desktop at this moment, so it has to be called again after each window
    // or page is brought up.
    const auto look = [&shown] { shown.addArray (shownTexts::onTheDesktop()); };
    look();

    auto* tabs = dynamic_cast<TabbedComponent*> (getDevicesWindow()->getContentComponent());
    ASSERT_NE (tabs, nullptr);
    for (int i = 0; i < tabs->getNumTabs(); ++i)
    {
        tabs->setCurrentTabIndex (i);
        JuceTestEnvironment::runFor (20);
        look();
    }

    click (ToolWindowKind::patch);
    look();
    click (ToolWindowKind::patch);
    for (auto kind : { ToolWindowKind::programmer, ToolWindowKind::cuelist, ToolWindowKind::showControl, ToolWindowKind::dmxOutput })
    {
        click (kind);
        look();
    }
    ASSERT_NE (showPrefsWindow, nullptr);
    // Fills the window from the selection, so that the texts it then shows are gathered as well.
    showPrefsWindow->updateFromSelection (true);
    JuceTestEnvironment::runFor (20);
    look();

    auto& pages = openPreferences().getPanel();
    for (int i = 0; i < pages.getNumTabs(); ++i)
    {
        pages.setCurrentTabIndex (i);
        JuceTestEnvironment::runFor (20);
        look();
    }
    // Set up before editRow() because that call opens the window modally; the script reads it and
    // closes it from inside, and finished() then proves that it did appear.
    ModalScript script;
    script.then<HwEditWindow> ([&] (HwEditWindow& w) {
        shownTexts::add (w, shown);
        w.closeButtonPressed();
    });
    pages.setCurrentTabIndex (1);
    pages.hardware->editRow (0);
    EXPECT_TRUE (script.finished());
    openGx2Window();
    look();

    // The menus the program builds (the programmer's effects), none chosen, and the file chooser it shows.
    setPopupMenuChooser ([&shown] (const PopupMenu& menu) {
        shownTexts::addMenu (menu, shown);
        // 0 is a menu's answer for nothing chosen, so no command is carried out.
        return 0;
    });
    ASSERT_NE (programmerWindow, nullptr);
    auto* recorder = findIn<RecorderComponent> (*programmerWindow);
    ASSERT_NE (recorder, nullptr);
    for (auto* command : { "add effect", "delete" })
    {
        recorder->getButton (command).triggerClick();
        JuceTestEnvironment::runFor (20);
    }
    // Guards the check itself: had the menus not opened, their texts would be missing from the
    // list and nothing below would notice.
    EXPECT_TRUE (shown.contains (TRANS ("Selected row..."))) << "the recorder's menus were not read";
    // The real dialog service takes the place of the test's own so that the file chooser really
    // appears. The reader must be running before the command is invoked, and the test's service is
    // put back afterwards.
    setDialogService (createWindowedDialogService());
    ChooserReader chooser (shown);
    EXPECT_TRUE (commandManager->invokeDirectly (AppCommandIds::saveShowAsCommand, false));
    dialogs.reinstall();
    EXPECT_TRUE (chooser.read);

    const auto& german = LocalisedStrings::getCurrentMappings()->getMappings();
    const auto germanTexts = german.getAllValues();
    const auto literals = literalTextsOfTheSources();
    const auto offered = textsTheFrameworkTranslates();
    // Names of products and protocols, the same in every language.
    const StringArray names { "Art-Net", "Brastel USB device (STROBOX/RDM/HALVIX)", "Brastel DMX Strobox Gx2", "Lumetra" };
    shown.removeDuplicates (false);
    for (auto& text : shown)
    {
        // A text found among the German values is accepted first, so a word that is the same in
        // both languages is not reported.
        if (text.isEmpty() || germanTexts.contains (text) || names.contains (text))
            continue;
        // The text is a key of the table, so a German one exists but was not used where it is
        // shown.
        EXPECT_FALSE (german.containsKey (text)) << "\"" << text << "\" has the German \"" << german[text] << "\"";
        // Words, not abbreviations, numbers or marks.
        const bool words = std::regex_search (text.toStdString(), std::regex ("[a-z]{2}"));
        EXPECT_FALSE (words && literals.contains (text)) << "\"" << text << "\" is written in the sources";
        // These come from widgets the framework draws itself, so they are missing from the
        // program's own sources and need a list of their own.
        EXPECT_FALSE (offered.contains (text)) << "\"" << text << "\" is the framework's, which offers it for translation";
    }

    // The console, once the engine thread has said how it is scheduled: no line put together in part from English.
    EXPECT_TRUE (JuceTestEnvironment::runUntil ([this] { return consoleText().contains ("SCHED_") || consoleText().contains ("(nice "); },
                                                 30000));
    const auto phrases = phrasesLeftOutOfTheTranslation();
    for (auto& line : StringArray::fromLines (consoleText()))
        for (auto& phrase : phrases)
            EXPECT_FALSE (line.contains (phrase)) << "\"" << line << "\" holds \"" << phrase << "\"";
}
