// RECORD CUELIST and ADD CUE through the command line with the real cue list
// editor: the rows they store and what the open editor shows afterwards.
#include "CommandLineFixture.h"
#include "database/CuelistModel.h"
#include "editors/CuelistComponent.h"
#include "editors/CuelistWindow.h"

namespace
{
struct CuelistCommands : CommandLineFixture
{
    CuelistCommands() { registerCuelistWindow(); }

    // Dereferences the window without a check, so it may be used only once the editor is open; the
    // tests assert that the window exists first.
    CuelistComponent& editor() { return getCuelistWindow()->getComponent(); }

    // The look names the editor's table shows, one per row.
    juce::StringArray shownLooks()
    {
        juce::StringArray names;
        // Read from the table on screen at each call, so a comparison covers what the editor
        // displays and in which order, not just what the database holds.
        for (int row = 0; row < editor().getNumRows(); ++row)
            names.add (editor().getCellText (row, 2));
        return names;
    }

    // The error lines that running the line logged.
    juce::String errorsOf (const juce::String& line)
    {
        // Taken before the line runs, so that messages from earlier lines are not counted as its
        // own.
        const auto before = console();
        enter (line);
        // The echoed line is cut out and only the messages remain; a line that runs without
        // complaint gives an empty string.
        return linesSince (before).replace (line + "\n", {});
    }
};
} // namespace

TEST_F (CuelistCommands, addCueOpensTheEditorFirstThenAppendsCuesByNumberOrName)
{
    const auto before = console();
    EXPECT_FALSE (enter ("add cue 5")) << "the editor was closed: it opens and nothing is added";
    // The first attempt logs neither an echo nor an error, and the missing echo is why enter()
    // returned false.
    EXPECT_EQ (linesSince (before), "");
    ASSERT_NE (getCuelistWindow(), nullptr);
    EXPECT_EQ (editor().getNumRows(), 0);

    EXPECT_TRUE (enter ("add cue 5"));
    // Short keywords and a look's name reach the same look as number 5 does, so the table ends up
    // with Blue twice.
    EXPECT_TRUE (enter ("a c \"Blue\""));
    EXPECT_EQ (shownLooks(), juce::StringArray ({ "Blue", "Blue" }));
    // The new cues are already rows in the database, but they belong to the editor's working copy
    // and not to a stored list.
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cues c JOIN Looks l ON l.LookID=c.LookID WHERE l.Name='Blue' AND c.CuelistID="
                           + juce::String (editor().getWorkingCopyId())), 2);

    struct Case { const char* line; const char* error; };
    const Case refused[] = {
        { "add cue 9", "Error: cue number 9 not recognised.\n" },
        { "add cue 3", "Error: cue number 3 not recognised.\n" },       // a palette's number
        { "add cue \"Red\"", "Error: cue name Red not recognised.\n" },  // a palette's name
        { "add cue \"blue\"", "Error: cue name blue not recognised.\n" }, // names match letter case too
    };
    for (auto& c : refused)
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (errorsOf (c.line), c.error);
        // Checked after every refused line, so a cue that slipped in along with an error message
        // would be noticed at the line that caused it.
        EXPECT_EQ (editor().getNumRows(), 2);
    }
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cues c JOIN Cuelists l ON l.CuelistID=c.CuelistID WHERE l.Name='Main'"), 0)
        << "nothing reaches a stored cue list before it is saved";
}

TEST_F (CuelistCommands, recordCuelistStoresTheEditorsCuesAsANewListAndEditsIt)
{
    EXPECT_FALSE (enter ("record cuelist 4")) << "the editor is closed: nothing";
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cuelists WHERE Number=4"), 0);

    // The window opens by CuelistID, while the fixture sets only the number of Main, so the ID is
    // looked up first.
    window().openCuelistWindow (showScalar ("SELECT CuelistID FROM Cuelists WHERE Number=2"));
    ASSERT_NE (getCuelistWindow(), nullptr);
    ASSERT_TRUE (enter ("add cue 5"));

    EXPECT_TRUE (enter ("record cuelist 4"));
    const int recorded = showScalar ("SELECT CuelistID FROM Cuelists WHERE Number=4 AND Name='Cuelist 4'");
    // The queries below are built from this ID, so the test stops here if the list was not stored
    // under the name made from its number.
    ASSERT_GT (recorded, 0);
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cues WHERE CuelistID=" + juce::String (recorded)), 1);
    // Recording also moves the editor from Main to the new list, and the cue just stored no longer
    // counts as an unsaved change.
    EXPECT_EQ (editor().getEditedCuelistId(), recorded);
    EXPECT_EQ (getCuelistWindow()->getName(), "[Cuelist] 'Cuelist 4'");
    EXPECT_EQ (shownLooks(), juce::StringArray ({ "Blue" }));
    EXPECT_FALSE (editor().hasChanges());
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cues c JOIN Cuelists l ON l.CuelistID=c.CuelistID WHERE l.Name='Main'"), 0)
        << "the list edited before is left as it was stored";

    // Cuelist 4 holds one Blue and this adds a second without saving it, so Encore is recorded
    // with 1 + 1 = 2 cues.
    ASSERT_TRUE (enter ("add cue \"Blue\""));
    EXPECT_TRUE (enter ("rec cl \"Encore\""));
    const int encore = showScalar ("SELECT CuelistID FROM Cuelists WHERE Name='Encore'");
    ASSERT_GT (encore, 0);
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cues WHERE CuelistID=" + juce::String (encore)), 2);
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cuelists WHERE Number=(SELECT Number FROM Cuelists WHERE Name='Encore')"), 1)
        << "a number of its own";
    EXPECT_EQ (editor().getEditedCuelistId(), encore);
    EXPECT_EQ (shownLooks(), juce::StringArray ({ "Blue", "Blue" }));

    EXPECT_EQ (errorsOf ("record cuelist 2"), "Error: cuelist number 2 already exists.\n");
    EXPECT_EQ (errorsOf ("record cuelist \"Main\""), "Error: cuelist name Main already exists.\n");
    // Only rows with IsTemp 0 are counted. The total of three shows that neither of the two
    // refused lines left a list behind.
    EXPECT_EQ (showScalar ("SELECT count(*) FROM Cuelists WHERE IsTemp=0"), 3) << "Main, Cuelist 4 and Encore";
    EXPECT_EQ (editor().getEditedCuelistId(), encore);
}
