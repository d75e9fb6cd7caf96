// Show-control elements, snapshots and audio events.
#include "database/AudioEventModel.h"
#include "database/ShowControlModel.h"
#include "database/ShowOpening.h"
#include "database/SnapshotModel.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

namespace
{
// Checks show controls, snapshots and audio events against the rows they leave in a new show. The
// models write through the open show database, and the tests then read the result back through the
// models, by counting table rows, or from the table names the base class's observer has recorded.
// That record grows from SetUp on, so a test clears it just before the step whose announcements it
// checks. The base class also fails a test that ends with a dialog box nobody expected.
class ShowControlModelTest : public ShowFileTest
{
protected:
    int count (const juce::String& table)
    {
        return HalvixDatabase::getInstance()->execQuery ("SELECT count(*) FROM " + table).getIntField (0);
    }
};
} // namespace

TEST_F (ShowControlModelTest, newButtonDefaults)
{
    ShowControlModel button;
    // The arguments are a look id and a cuelist id, with -1 for the one not used.
    button.create (5, -1);
    EXPECT_EQ (button.getIntColumn ("IsButton"), 1);
    EXPECT_EQ (button.getIntColumn ("LookID"), 5);
    EXPECT_EQ (button.getIntColumn ("CuelistID"), -1);
    for (auto* column : { "PositionInGrid", "RadioGroup", "Momentary", "Override" })
        EXPECT_EQ (button.getIntColumn (column), 0) << column;
    EXPECT_EQ (button.getFloatColumn ("FadeIn"), 0.0f);
    EXPECT_EQ (button.getStringColumn ("Name"), "");

    ShowControlModel fader;
    fader.create (-1, 3);
    // create makes every control a button, so the fader counts as a submaster only once IsButton
    // is 0.
    fader.setIntColumn ("IsButton", 0, 1);
    EXPECT_EQ (ShowControlModel::getAllSubmasters().size(), 1u);
    EXPECT_EQ (ShowControlModel::getAllButtons().size(), 1u);
}

TEST_F (ShowControlModelTest, deletesCascadeToSnapshotElements)
{
    ShowControlModel button, fader;
    button.create (1, -1);
    fader.create (-1, 1);
    button.addTrigger (2, "144:60:100");
    button.addTrigger (1, "65:0");

    SnapshotModel snapshot;
    snapshot.create ("Interval");
    snapshot.deleteElements();
    // Drops what the creates and triggers above announced; adding elements must announce nothing.
    observer.tables.clear();
    snapshot.addElement (button.getId(), 1.0f);
    snapshot.addElement (fader.getId(), 127.5f);
    EXPECT_TRUE (observer.tables.empty());
    ASSERT_EQ (snapshot.getElements().size(), 2u);
    EXPECT_FLOAT_EQ (snapshot.getElements()[1].getFloatColumn ("Value"), 127.5f);

    button.deleteShowControl();
    // One delete, two announcements, both for ShowControls.
    EXPECT_EQ (observer.tables, (std::vector<juce::String> { "ShowControls", "ShowControls" }));
    EXPECT_EQ (count ("ShowControls"), 1);
    // The button's element went with it through the cascading foreign key; the fader's stays.
    EXPECT_EQ (snapshot.getElements().size(), 1u);

    snapshot.addTrigger (6, "8:1:1:3");
    snapshot.deleteSnapshot();
    EXPECT_EQ (count ("SnapshotElements"), 0);
    EXPECT_EQ (count ("Snapshots"), 0);
    // Both kinds of trigger are gone, the button's two and the snapshot's one. Triggers has no
    // foreign key to Snapshots, so no cascade would remove the latter.
    EXPECT_EQ (count ("Triggers"), 0);
}

TEST_F (ShowControlModelTest, audioEventPaths)
{
    // AudioEvents.CuelistID refers to Cuelists, so the events need a cuelist 1 to belong to.
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO Cuelists (CuelistID) VALUES (1)");
    AudioEventModel a, b;
    a.create (1, "C:\\Media\\a.wav", 1.0f, 0, 0, 0, 0);
    b.create (1, "/media/it's.wav", 0.8f, 5, 6, 7, 8);
    // Backslashes are stored as forward slashes; the apostrophe in the other path comes back
    // unchanged.
    EXPECT_EQ (a.getStringColumn ("Path"), "C:/Media/a.wav");
    EXPECT_EQ (b.getStringColumn ("Path"), "/media/it's.wav");

    observer.tables.clear();
    a.deleteAudioEvent();
    EXPECT_TRUE (observer.tables.empty());
    EXPECT_EQ (count ("AudioEvents"), 1);
}

TEST_F (ShowControlModelTest, elementValuesAreTheElementsRowsReadAtOnce)
{
    ShowControlModel button, fader;
    button.create (1, -1);
    fader.create (-1, 1);
    SnapshotModel snapshot, other;
    snapshot.create ("Interval");
    other.create ("Finale");
    snapshot.addElement (fader.getId(), 200.0f);
    // This row lies between those of the first snapshot and must not turn up among its values.
    other.addElement (button.getId(), 1.0f);
    snapshot.addElement (button.getId(), 0.0f);
    snapshot.addElement (fader.getId(), 12.25f); // a second row of one element: both, in row order
    // Leaves out Value, so the column's default of 0 applies. The first snapshot now has four
    // rows: fader 200, button 0, fader 12.25, button 0.
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO SnapshotElements (SnapshotID, ShowControlID) VALUES ("
                                              + juce::String (snapshot.getId()) + ", " + juce::String (button.getId()) + ")");

    const auto rows = snapshot.getElements();
    const auto values = snapshot.getElementValues();
    ASSERT_EQ (values.size(), 4u);
    // Equal sizes are asserted first because the loop indexes both lists with one counter.
    ASSERT_EQ (rows.size(), values.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (values[i].showControlId, rows[i].getIntColumn ("ShowControlID")) << i;
        EXPECT_FLOAT_EQ (values[i].value, rows[i].getFloatColumn ("Value")) << i;
    }
    EXPECT_FLOAT_EQ (values[2].value, 12.25f);
    EXPECT_FLOAT_EQ (values[3].value, 0.0f) << "the column's default";
}
