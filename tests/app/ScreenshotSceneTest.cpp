/* A manual scene for the screenshots under docs/: not run by ctest.
     LUMETRA_SCENE_SECONDS=6 LUMETRA_SCENE_COLOUR=-13739425 xvfb-run -a -s "-screen 0 1280x800x24" \
         build/bin/LumetraTests --gtest_also_run_disabled_tests --gtest_filter=DISABLED_Scene.*
   and `import -window root` while it shows. */
#include "app/AppSettings.h"
#include "app/ColouredBox.h"
#include "core/ConsoleLog.h"
#include "mainwindow/MainWindow.h"
#include "app/Application.h"
#include "app/GuiPalette.h"
#include "app/HalvixLookAndFeel.h"
#include "app/HalvixTableListBox.h"
#include "app/HalvixTreeView.h"
#include "app/HtmlHelpWindow.h"
#include "app/NewHalvixToolbar.h"
#include "database/HalvixDatabase.h"
#include "database/ThingModel.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Fixed rows for the table; the other columns are computed from the row number, so no show is
// needed.
struct CueRows final : TableListBoxModel
{
    StringArray names { "Preset warm wash", "Blue fade up", "Spot on singer", "Chase full stage", "Blackout", "Finale colours" };
    int getNumRows() override { return names.size(); }
    void paintRowBackground (Graphics& g, int row, int, int, bool selected) override
    {
        // Selection wins over the striping; otherwise even rows are darker and odd rows take the
        // base colour.
        g.fillAll (selected ? GuiPalette::lighterColour : (row % 2 ? GuiPalette::baseColour : GuiPalette::darkerColour));
    }
    void paintCell (Graphics& g, int row, int column, int w, int h, bool) override
    {
        // Row 2, for example, reads "3", "Spot on singer", "3.50", "4.00", "Run next cue"; only
        // row 4, the blackout, stops the cuelist.
        const String text[] = { String (row + 1), names[row], String (1.5 + row, 2), String (row * 2.0, 2), row == 4 ? "Stop cuelist" : "Run next cue" };
        g.setColour (GuiPalette::textColour);
        g.setFont (HalvixLookAndFeel::makeFont ((float) GuiPalette::smallFontSize));
        // Column ids start at 1 and the array at 0. A column added to the header needs a text here
        // as well, or this index runs past the end.
        g.drawText (text[column - 1], 6, 0, w - 8, h, Justification::centredLeft, true);
    }
};

struct NamedItem final : HalvixTreeItem
{
    explicit NamedItem (const String& t) { text = t; }
};

// A panel filled with sample content to show the widgets together. The table keeps a pointer to
// rows, which is declared before it and therefore outlives it.
class DemoPanel final : public ColouredBox
{
public:
    DemoPanel() : ColouredBox (GuiPalette::baseColour), table ("cues", &rows)
    {
        toolbar = new NewHalvixToolbar();
        for (auto* t : { "New", "Edit", "Delete" })
            toolbar->addButton (t, nullptr, false);
        toolbar->addButton ("Help", nullptr, true)->setClickingTogglesState (true);
        addAndMakeVisible (toolbar);

        const std::pair<const char*, int> columns[] = { { "Cue", 45 }, { "Name", 170 }, { "Fade in", 70 }, { "Hold", 70 }, { "When finished", 115 } };
        int id = 1;
        // Hands out the ids 1 to 5 in the order of the texts in CueRows::paintCell, so the two
        // lists must stay in step.
        for (auto& [name, width] : columns)
            table.getHeader().addColumn (name, id++, width);
        table.selectRow (2);
        addAndMakeVisible (table);

        root.text = "Library";
        for (auto* folder : { "Cue Lists", "Palettes", "Groups" })
        {
            auto* f = new NamedItem (folder);
            // Cuts the plural "s" from the folder's name: "Cue Lists" gives "Cue List 1" to "Cue
            // List 3".
            for (int i = 1; i <= 3; ++i)
                f->addSubItem (new NamedItem (String (folder).upToLastOccurrenceOf ("s", false, false) + " " + String (i)));
            root.addSubItem (f);
            f->setOpen (true);
        }
        tree.setRootItem (&root);
        // With the root hidden, the three folders appear as the top level.
        tree.setRootItemVisible (false);
        addAndMakeVisible (tree);

        level.setSliderStyle (Slider::LinearBar);
        level.setRange (0, 100, 1);
        level.setValue (65);
        level.setTextValueSuffix (" %");
        addAndMakeVisible (level);
        snap.setButtonText ("Magnetic windows");
        snap.setToggleState (true, dontSendNotification);
        addAndMakeVisible (snap);
        live.setButtonText ("Monitor live output");
        addAndMakeVisible (live);
    }
    // root is declared after tree and so is destroyed before it; detaching it first keeps the tree
    // from pointing at a dead item.
    ~DemoPanel() override { tree.setRootItem (nullptr); removeAllChildren(); }

    void resized() override
    {
        toolbar->setBounds (0, 0, getWidth(), 40);
        // Each removeFrom call shrinks the area, so the order decides the layout: the bottom strip
        // goes first, then the tree, and the table takes what is left. At a width of 700 the area
        // is 684 wide, and the table gets 684 - 170 - 8 = 506.
        auto area = getLocalBounds().withTrimmedTop (48).reduced (8, 0);
        auto bottom = area.removeFromBottom (36);
        level.setBounds (bottom.removeFromLeft (220).reduced (0, 6));
        bottom.removeFromLeft (16);
        snap.setBounds (bottom.removeFromLeft (170));
        live.setBounds (bottom.removeFromLeft (190));
        tree.setBounds (area.removeFromLeft (170).withTrimmedBottom (8));
        area.removeFromLeft (8);
        table.setBounds (area.withTrimmedBottom (8));
    }
    // fillColour is a copy made at construction, so a changed palette has to be fetched again.
    void lookAndFeelChanged() override { fillColour = GuiPalette::baseColour; repaint(); }

private:
    CueRows rows;
    NewHalvixToolbar* toolbar;
    HalvixTableListBox table;
    HalvixTreeView tree;
    NamedItem root { "Library" };
    Slider level;
    ToggleButton snap, live;
};

class DemoToolWindow final : public SnapWindow
{
public:
    DemoToolWindow() : SnapWindow (4, "Cue List")
    {
        // The window owns the panel and deletes it; false keeps the window from resizing itself to
        // the content.
        setContentOwned (new DemoPanel(), false);
        setVisible (true);
    }
};
} // namespace

TEST (DISABLED_Scene, toolAndHelpWindows)
{
    WindowTestEnvironment env;
    LumetraApp app;
    // The colour must be in the settings before applyLookAndFeel() runs below. Without the
    // variable the setting stays as it is.
    if (auto colour = SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_COLOUR", {}); colour.isNotEmpty())
        setAppSetting ("guiColour", colour);
    logToConsole ("********** " + getVersionLine());
    logToConsole ("Ready!");
    applyLookAndFeel();

    MainWindow console;
    console.setMenuBar (&app, 20);
    DemoToolWindow tool;
    auto* help = new HtmlHelpWindow (&tool, "ClHelp.html", 600, 350, TRANS ("Help"));
    help->setTopLeftPosition (tool.getX() + 220, tool.getY() + 300);

    // Keeps the windows on screen while the message loop runs, which is the time to take the
    // picture: "6" gives 6000 ms, and no variable gives 3000.
    JuceTestEnvironment::runFor (1000 * SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_SECONDS", "3").getIntValue());
    // The help window was created for tool, so it goes while tool still exists.
    delete help;
    // The menu bar lets go of app, its model, while both are alive.
    console.setMenuBar (nullptr);
    deleteApplicationLookAndFeel();
    takeAppSettings().reset();
}

// Writes a show for a manual run of the program (LUMETRA_SCENE_SHOW names the
// file; LUMETRA_SCENE_ARTNET_PORT an Art-Net node port on 127.0.0.1).
TEST (DISABLED_Scene, makeShow)
{
    // Without the variable the path is empty and thus not absolute, so the assertion below stops
    // the test before a database is created.
    const File show (SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_SHOW", {}));
    ASSERT_TRUE (File::isAbsolutePath (show.getFullPathName()));
    auto* db = HalvixDatabase::getInstance();
    ASSERT_TRUE (db->create (show.getFullPathName()));
    // Needs the show created above, as the output is stored in it.
    ThingModel::addValue ("DmxOutput", "ARTNET|1|" + SystemStats::getEnvironmentVariable ("LUMETRA_SCENE_ARTNET_PORT", "47000")
                                           + "|127.0.0.1|0|0");
    HalvixDatabase::deleteInstance();
}
