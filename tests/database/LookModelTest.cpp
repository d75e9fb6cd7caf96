// Looks, palettes, tweaks and effects: numbering, ordering, copies, deletes and announcements.
#include "database/CuelistModel.h"
#include "database/LookModel.h"
#include "database/PatchedFixtureModel.h"
#include "database/ShowOpening.h"
#include "engine/scripting/PythonParam.h"
#include "support/ScriptedDialogService.h"
#include "ShowFileHelpers.h"

#include <gtest/gtest.h>

namespace
{
// The tests below get observer, dialogs and show from ShowFileTest. observer.tables lists the
// announced table names in order, and dialogs->boxes() the message boxes.
class LookModelTest : public ShowFileTest
{
protected:
    // Returns ids in the order getTweaks() gives them, so one comparison checks both membership
    // and order.
    std::vector<int> tweakIds (const LookModel& look)
    {
        std::vector<int> ids;
        for (auto& t : look.getTweaks())
            ids.push_back (t.getId());
        return ids;
    }
};
} // namespace

TEST_F (LookModelTest, looksAndPalettesAreNumberedApart)
{
    LookModel firstPalette, secondPalette, firstLook, temp;
    firstPalette.create ("Red", "", true, -1);
    secondPalette.create ("Blue", "", true, -1);
    firstLook.create ("Opening", "Act 1", false, -1);
    // Created last and absent from the observer's three entries below: a temporary look is not
    // announced.
    temp.createTemporary (false);
    EXPECT_EQ (firstPalette.getIntColumn ("Number"), 0);
    EXPECT_EQ (secondPalette.getIntColumn ("Number"), 1);
    // Looks count from 0 again although two palettes already exist, because each kind has its own
    // numbering.
    EXPECT_EQ (firstLook.getIntColumn ("Number"), 0);
    EXPECT_TRUE (secondPalette.isPalette());
    // The "Act 1" passed to create does not appear in this column, which holds a fixed text.
    EXPECT_EQ (firstLook.getStringColumn ("Description"), "Description goes here...");
    EXPECT_EQ (observer.tables, (std::vector<juce::String> { "Looks", "Looks", "Looks" }));

    LookModel found;
    EXPECT_TRUE (found.findByName ("Blue", true));
    EXPECT_EQ (found.getId(), secondPalette.getId());
    // The palette flag is part of the search, so a palette's name does not match when a look is
    // asked for.
    EXPECT_FALSE (found.findByName ("Blue", false));
    EXPECT_EQ (LookModel::getTemporaryLooks().size(), 1u);
    // Of the four rows, the two palettes and the temporary look are left out, which leaves
    // firstLook.
    EXPECT_EQ (LookModel::getCueLooks().size(), 1u);
}

TEST_F (LookModelTest, tweakSortPositions)
{
    LookModel look;
    look.create ("L", "", false, -1);
    TweakModel a, b, c, unplaced;
    // All three get position 0, so their order rests on the id alone.
    for (auto* t : { &a, &b, &c })
        t->create (look.getId(), -1, 0);
    unplaced.create (look.getId(), -1, -1);
    // Placed rows first (ties by id), unplaced last.
    EXPECT_EQ (tweakIds (look), (std::vector<int> { a.getId(), b.getId(), c.getId(), unplaced.getId() }));

    // The position is a gap in the order before the move. Gap 2 of a, b, c, unplaced lies before
    // c, so a ends at index 1, not 2.
    a.setSortPosition (2);
    EXPECT_EQ (tweakIds (look), (std::vector<int> { b.getId(), a.getId(), c.getId(), unplaced.getId() }));
    // Gap 4 is past the last of four rows, so b goes to the end, behind even the unplaced tweak.
    b.setSortPosition (4);
    EXPECT_EQ (tweakIds (look), (std::vector<int> { a.getId(), c.getId(), unplaced.getId(), b.getId() }));
    // A move renumbers the whole look from 0 without gaps, and the tweak created with -1 now has a
    // real position, 2.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (look.getTweaks()[i].getIntColumn ("SortOrder"), (int) i);
}

TEST_F (LookModelTest, attributeValuesAndTheirTexts)
{
    PatchedFixtureModel fixture;
    fixture.create (900003, 0, 0, 1, "Par"); // RGB par, 5 channels: Dimmer, R, G, B, Strobe
    LookModel look;
    look.create ("L", "", false, -1);
    TweakModel tweak;
    tweak.create (look.getId(), -1, -1);
    // Groups hold device numbers, not row ids: 1 is the fourth argument given to fixture.create
    // above.
    tweak.addGroupDevices ({ 1 });
    // Attribute -1 means the dimmer; other numbers index the fixture's channels from 0, so 1 is R.
    tweak.setAttributeValue (-1, 255);
    tweak.setAttributeValue (1, 128);
    // Replaces the 128 instead of adding a row, hence two values. 2 of 255 is 0.8 %, shown as 1 %.
    tweak.setAttributeValue (1, 2);
    EXPECT_EQ (tweak.getAttributeValues().size(), 2u);
    EXPECT_EQ (tweak.getSummaryText(), "Dimmer=100% R=1% ");

    // Index 40 is beyond the par's five channels. The value is still stored, but its text has no
    // name for it, and 1 of 255 rounds down to 0 %.
    tweak.setAttributeValue (40, 1);
    EXPECT_EQ (tweak.getAttributeValues()[2].getSummaryText(), "UNKNOWN=0% ");

    // Read now, because removing the last value deletes the tweak together with its private group.
    const int groupId = tweak.getGroup().getId();
    EXPECT_FALSE (tweak.removeAttributeValue (-1));
    EXPECT_FALSE (tweak.removeAttributeValue (1));
    // True tells the caller that the tweak itself went with its last value; the two earlier
    // removals left values behind and returned false.
    EXPECT_TRUE (tweak.removeAttributeValue (40));
    EXPECT_TRUE (look.getTweaks().empty());
    EXPECT_EQ (GroupModel (groupId).getName(), "");
    EXPECT_TRUE (HalvixDatabase::getInstance()->execQuery ("SELECT * FROM Groups").eof());

    // A generic dimmer's one channel is its dimmer; 191 is 74.9 %, read as 75 % like everywhere.
    PatchedFixtureModel dimmer;
    dimmer.create (-1, 0, 10, 2, "Dim");
    TweakModel dimmerTweak;
    dimmerTweak.create (look.getId(), -1, -1);
    dimmerTweak.addGroupDevices ({ 2 });
    dimmerTweak.setAttributeValue (0, 191);
    EXPECT_EQ (dimmerTweak.getSummaryText(), "Dimmer=75% ");
}

TEST_F (LookModelTest, effectsNamesAndParameters)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    // The third path has a dot in the folder but none in the file name: cutting at the last dot of
    // the whole path would lose "Chase".
    for (auto c : { Case { "/Chases/Colour Chase.py", "Colour Chase" }, Case { "Chase", "Chase" },
                    Case { "/Scripts.old/Chase", "Chase" } })
        EXPECT_EQ (TweakModel::effectNameOf (c.path), juce::String (c.name));

    LookModel look;
    look.create ("L", "", false, -1);
    TweakModel tweak;
    tweak.create (look.getId(), -1, 0);
    tweak.addEffect ("/Chases/Colour Chase.py");
    // The apostrophe checks that a quote in a parameter name survives being written to the
    // database.
    PythonParamTitle title ("Speed's");
    tweak.setEffectParameters ({ &title });
    ASSERT_TRUE (tweak.hasEffect());
    auto parameters = tweak.getEffect().getParameters();
    ASSERT_EQ (parameters.size(), 1u);
    EXPECT_EQ (parameters[0].getStringColumn ("ParamName"), "Speed's");
    EXPECT_EQ (tweak.getSummaryText(), "Effect=Colour Chase");

    // Removing a value of an effect tweak keeps the tweak.
    tweak.setAttributeValue (0, 10);
    EXPECT_FALSE (tweak.removeAttributeValue (0));
    EXPECT_EQ (look.getTweaks().size(), 1u);
}

TEST_F (LookModelTest, copiesShareLibraryGroupsAndCopyPrivateOnes)
{
    GroupModel library;
    library.create (true, "Front", "", { 1, 2 }, -1);
    LookModel palette, source, target;
    palette.create ("P", "", true, -1);
    source.create ("S", "", false, -1);
    target.create ("T", "", false, -1);
    // Group 0 stands for no group and is stored as NULL, which the count further down checks on
    // the copy.
    source.addPaletteRef (palette.getId(), 0, 3);
    source.addPaletteRef (palette.getId(), library.getId(), -1);

    TweakModel shared, own, effect;
    shared.create (source.getId(), library.getId(), 0);
    shared.setAttributeValue (0, 200);
    own.create (source.getId(), -1, 1);
    own.addGroupDevices ({ 9, 3, 4 });
    own.setAttributeValue (-1, 255);
    effect.create (source.getId(), -1, 2);
    effect.addEffect ("/Fx/Wave.py");
    HalvixDatabase::getInstance()->execQuery ("INSERT INTO EffectParameters (EffectID, ParamOrder, ParamName, ParamValue) "
                                              "VALUES (" + juce::String (effect.getEffect().getId()) + ", 0, 'Rate', '0.5')");

    // Drops the announcements of the setup so that only those of the copy are counted.
    observer.tables.clear();
    target.copyFrom (source);
    EXPECT_EQ (observer.tables.size(), 1u); // the transaction's last change only

    auto refs = target.getPaletteRefs();
    ASSERT_EQ (refs.size(), 2u);
    EXPECT_EQ (refs[0].getIntColumn ("SortOrder"), 3);
    EXPECT_EQ (refs[1].getIntColumn ("GroupID"), library.getId());
    EXPECT_EQ (HalvixDatabase::getInstance()
                   ->execQuery ("SELECT count(*) FROM CuesHavePalettes WHERE CueLookID=" + juce::String (target.getId())
                                + " AND GroupID IS NULL")
                   .getIntField (0),
               1);

    auto tweaks = target.getTweaks();
    ASSERT_EQ (tweaks.size(), 3u);
    EXPECT_EQ (tweaks[0].getGroup().getId(), library.getId());
    // A private group must get its own row, or editing the copy's devices would change the source
    // too. The devices keep their order, 9, 3, 4.
    EXPECT_NE (tweaks[1].getGroup().getId(), own.getGroup().getId());
    EXPECT_EQ (tweaks[1].getGroup().getDeviceNumbers(), (std::vector<int> { 9, 3, 4 }));
    EXPECT_EQ (tweaks[1].getSummaryText(), "Dimmer=100% ");
    EXPECT_EQ (tweaks[2].getEffect().getParameters().size(), 1u);
    // With -1 a private group is matched by its device list; otherwise the group id decides. A
    // partial list such as 3, 4 matches nothing and gives id 0.
    EXPECT_EQ (target.findTweak (-1, { 9, 3, 4 }).getId(), tweaks[1].getId());
    EXPECT_EQ (target.findTweak (library.getId(), {}).getId(), tweaks[0].getId());
    EXPECT_EQ (target.findTweak (-1, { 3, 4 }).getId(), 0);

    // Copying again replaces the copies, private groups included.
    target.copyFrom (source);
    EXPECT_EQ (target.getTweaks().size(), 3u);
    // One library group, two private groups of the source (own and effect) and their two copies
    // make 5. Leftovers of the first copy would make it 7.
    EXPECT_EQ (HalvixDatabase::getInstance()->execQuery ("SELECT count(*) FROM Groups").getIntField (0), 5);
    EXPECT_TRUE (dialogs->boxes().empty());
}

TEST_F (LookModelTest, deletingALookInUseIsRefusedWhole)
{
    LookModel palette, user;
    palette.create ("P", "", true, -1);
    user.create ("U", "", false, -1);
    user.addPaletteRef (palette.getId(), 0, 0);
    TweakModel tweak;
    tweak.create (palette.getId(), -1, 0);
    tweak.setAttributeValue (0, 1);

    // Refused without a box: the window that asked shows the text.
    EXPECT_EQ (palette.deleteLook(), LookModel::DeleteResult::usedAsPalette);
    EXPECT_TRUE (dialogs->boxes().empty());
    EXPECT_EQ (juce::String (LookModel::deleteRefusedTitle), "Delete look");
    EXPECT_EQ (palette.getDeleteRefusedText(),
               "\"P\" is still used by cues, show-control elements or other looks and was not deleted.");
    // The refusal must leave the palette's contents in place, not just its row.
    EXPECT_EQ (palette.getTweaks().size(), 1u);

    observer.tables.clear();
    // Order matters: deleting the user first removes the reference that blocked the palette.
    EXPECT_EQ (user.deleteLook(), LookModel::DeleteResult::deleted);
    EXPECT_EQ (palette.deleteLook(), LookModel::DeleteResult::deleted);
    EXPECT_TRUE (dialogs->boxes().empty());
    EXPECT_TRUE (HalvixDatabase::getInstance()->execQuery ("SELECT * FROM Looks").eof());
    EXPECT_TRUE (HalvixDatabase::getInstance()->execQuery ("SELECT * FROM Groups").eof());
    EXPECT_EQ (observer.tables, (std::vector<juce::String> { "Looks", "Looks" }));

    LookModel temp;
    temp.createTemporary (false);
    observer.tables.clear();
    // As with creation, deleting a temporary look announces nothing.
    EXPECT_EQ (temp.deleteLook(), LookModel::DeleteResult::deleted);
    EXPECT_TRUE (observer.tables.empty());
}

TEST_F (LookModelTest, temporaryRowsGoWhenAShowIsOpened)
{
    LookModel temp, kept;
    temp.createTemporary (false);
    kept.create ("Kept", "", false, -1);
    TweakModel tweak;
    tweak.create (temp.getId(), -1, 0);
    tweak.setAttributeValue (0, 5);
    CuelistModel tempList;
    tempList.createTemporary();
    CueModel cue;
    // A lasting look used by a temporary list: the cue and its trigger must go, but the look must
    // stay.
    cue.create (tempList.getId(), kept.getId());
    cue.addTrigger (1, "65:0");
    // A temporary look used only by a temporary cue list goes with it.
    LookModel tempUsed;
    tempUsed.createTemporary (false);
    CueModel tempCue;
    tempCue.create (tempList.getId(), tempUsed.getId());

    // Opening the same file again runs the cleanup that the checks below look at.
    ASSERT_TRUE (openShowDatabase (show.getFullPathName()));
    auto* db = HalvixDatabase::getInstance();
    // Only kept is left of three looks; temp and tempUsed are gone.
    EXPECT_EQ (db->execQuery ("SELECT count(*) FROM Looks").getIntField (0), 1);
    EXPECT_TRUE (db->execQuery ("SELECT * FROM Cuelists").eof());
    EXPECT_TRUE (db->execQuery ("SELECT * FROM Tweaks").eof());
    EXPECT_TRUE (db->execQuery ("SELECT * FROM Triggers").eof());
    EXPECT_TRUE (dialogs->boxes().empty());
}
