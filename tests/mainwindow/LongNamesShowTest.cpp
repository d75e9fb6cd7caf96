// The show-file fuzz seed of megabyte names (devices, a look on a fader, a
// fader page) opened in every tool window and every view of the device
// browser: the framework lays out a widget's whole text at each paint, so
// every text it shows from the show is cut.
#include "app/MainWindowFixture.h"
#include "app/HalvixTreeView.h"
#include "core/OutsideText.h"
#include "editors/DevicesWindow.h"
#include "support/InputFuzzTargets.h"

namespace
{
void addItemTexts (juce::TreeViewItem* item, juce::StringArray& texts)
{
    if (item == nullptr)
        return;
    if (auto* halvix = dynamic_cast<HalvixTreeItem*> (item))
        texts.add (halvix->text);
    for (int i = 0; i < item->getNumSubItems(); ++i)
        addItemTexts (item->getSubItem (i), texts);
}

// What the framework's widgets of the tree draw: button and tab texts, labels,
// slider texts, window titles and tree items. Edit boxes are tested where they open.
void addShownTexts (juce::Component& c, juce::StringArray& texts)
{
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        texts.add (button->getButtonText());
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        texts.add (label->getText());
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        texts.add (slider->getTextFromValue (slider->getValue()));
    if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&c))
        texts.add (window->getName());
    if (auto* tree = dynamic_cast<juce::TreeView*> (&c))
        addItemTexts (tree->getRootItem(), texts);
    for (auto* child : c.getChildren())
        addShownTexts (*child, texts);
}

struct LongNamesShow : MainWindowFixture
{
    LongNamesShow()
    {
        registerToolWindowMakers();
        (void) inputfuzz::showSeed (show, inputfuzz::hostileShowStatements (1));
        createWindow();
    }

    // The first text on the desktop longer than a shown stored text and its words, cut for the message.
    static juce::String firstLongText()
    {
        juce::StringArray texts;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            addShownTexts (*desktop.getComponent (i), texts);
        for (auto& text : texts)
            if (text.length() > maxShownOutsideChars + 50)
                return text.substring (0, 40);
        return {};
    }

    void click (ToolWindowKind kind)
    {
        window().getButton (kind).triggerClick();
        JuceTestEnvironment::runFor (20);
    }

    juce::File show = folder.file ("LongNames.lsf");
};
} // namespace

TEST_F (LongNamesShow, everyWindowShowsTheShowsNamesCut)
{
    ASSERT_TRUE (window().openShow (show));
    JuceTestEnvironment::runFor (20);
    EXPECT_EQ (firstLongText(), juce::String()) << "library and device browser";

    // The device browser makes a view when its tab is shown.
    auto* devices = getDevicesWindow();
    ASSERT_NE (devices, nullptr);
    auto* tabs = dynamic_cast<juce::TabbedComponent*> (devices->getContentComponent());
    ASSERT_NE (tabs, nullptr);
    const int shownTab = tabs->getCurrentTabIndex();
    for (int i = 0; i < tabs->getNumTabs(); ++i)
    {
        tabs->setCurrentTabIndex (i);
        JuceTestEnvironment::runFor (20);
        EXPECT_EQ (firstLongText(), juce::String()) << tabs->getTabNames()[i];
    }
    tabs->setCurrentTabIndex (shownTab);

    // The patch window is never open with the windows after it.
    click (ToolWindowKind::patch);
    ASSERT_NE (patchWindow, nullptr);
    EXPECT_EQ (firstLongText(), juce::String()) << "patch window";
    click (ToolWindowKind::patch);
    ASSERT_EQ (patchWindow, nullptr);

    for (auto kind : { ToolWindowKind::programmer, ToolWindowKind::cuelist, ToolWindowKind::showControl,
                       ToolWindowKind::dmxOutput })
    {
        click (kind);
        const auto name = window().getButton (kind).getButtonText();
        EXPECT_TRUE (window().getButton (kind).getToggleState()) << name;
        EXPECT_EQ (firstLongText(), juce::String()) << name;
    }
}
