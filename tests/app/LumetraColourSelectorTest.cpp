/*
 * Checks a colour selector through its public calls and through mouse and text input to its child
 * components. The tests set channel values or operate a control, let the message loop run, then
 * compare the stored channels, the child bounds and the number of change messages. Messages arrive
 * asynchronously, so a test that counts them first empties the queue with settle() whenever its
 * set-up may have sent some. Tests that need real input or layout put the selector on the desktop,
 * while the others use it unshown.
 */
#include "app/LumetraColourSelector.h"
#include "support/PeerMouse.h"
#include "support/WindowTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Counts change messages and notes the drag state at each one. Declare it after the selector:
// locals are destroyed in reverse order, so the listener is removed while the selector still
// exists.
struct ChangeCounter final : ChangeListener
{
    explicit ChangeCounter (LumetraColourSelector& s) : selector (s) { selector.addChangeListener (this); }
    ~ChangeCounter() override { selector.removeChangeListener (this); }
    void changeListenerCallback (ChangeBroadcaster*) override
    {
        ++count;
        // Read at delivery, not when the change was made, so a message queued during a drag but
        // delivered after the release records false.
        draggingSeen.add (selector.isDragging());
    }

    // Lets every queued message arrive, then returns how many came since the last call.
    int settle()
    {
        JuceTestEnvironment::runFor (60);
        const auto seen = count;
        // draggingSeen is kept, so a test can still look at its last entry after settling. On an
        // empty array getLast() gives false, so check the count first where false is expected.
        count = 0;
        return seen;
    }

    LumetraColourSelector& selector;
    int count = 0;
    Array<bool> draggingSeen;
};

// Searches direct children only and returns the first match, or nullptr if none has the name. The
// parent keeps ownership.
Component* childNamed (Component& parent, const String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    return nullptr;
}

// Keeps the child order, which the tests rely on as channel order: index 1 is green in RGB mode
// and magenta in CMY mode.
Array<LumetraColourComponentSlider*> slidersOf (Component& selector)
{
    Array<LumetraColourComponentSlider*> found;
    for (auto* child : selector.getChildren())
        if (auto* slider = dynamic_cast<LumetraColourComponentSlider*> (child))
            found.add (slider);
    return found;
}

// A selector in a desktop window of its own for the lifetime of the object.
struct ShownSelector
{
    ShownSelector (int flags, bool cmy, bool amber, bool white, int w, int h) : selector (flags, cmy, amber, white)
    {
        selector.setBounds (20, 20, w, h);
        selector.addToDesktop (0);
        selector.setVisible (true);
        // Gives the messages from opening the window time to be handled before a test looks at the
        // layout or sends input.
        JuceTestEnvironment::runFor (30);
    }
    // Runs before the member is destroyed, so the window is closed while the selector is still
    // whole.
    ~ShownSelector() { selector.removeFromDesktop(); }

    LumetraColourSelector selector;
};
} // namespace

// Amber counts fully towards red and three quarters towards green, white counts equally towards
// all three. If the largest sum passes 255, the three are scaled down together and their fractions
// dropped: 510, 191.25, 0 is halved to 255, 95.6, 0 and ends as 255, 95, 0.
TEST (LumetraColourSelector, previewMixesAmberAndWhiteIntoTheColour)
{
    JuceTestEnvironment env;
    struct Case { bool cmy; int r, g, b, amber, white, c, m, y; Colour preview; };
    const Case cases[] = {
        { false, 255, 0, 0, 255, 0, 0, 0, 0, Colour (255, 95, 0) },          // 510, 191.25, 0 scaled down
        { false, 0, 0, 0, 0, 255, 0, 0, 0, Colour (255, 255, 255) },
        { true, 0, 0, 0, 0, 0, 0, 0, 0, Colour (255, 255, 255) },            // no ink is white
        { false, 10, 20, 30, 40, 5, 0, 0, 0, Colour (55, 55, 35) },          // below 255: plain sums
        { true, 99, 99, 99, 0, 0, 255, 128, 0, Colour (0, 127, 255) },       // CMY ignores the RGB three
        { false, 200, 100, 50, 0, 110, 0, 0, 0, Colour (255, 172, 131) },    // 310, 210, 160 scaled
    };
    for (const auto& c : cases)
    {
        // A new selector for each row, so no channel value carries over from the row before.
        LumetraColourSelector selector (14, c.cmy, true, true);
        selector.setColourValues (c.r, c.g, c.b, c.amber, c.white, c.c, c.m, c.y, dontSendNotification);
        EXPECT_EQ (selector.getPreviewColour(), c.preview) << c.r << "," << c.amber << "," << c.white << " cmy " << c.cmy;
    }
}

TEST (LumetraColourSelector, eachModeStoresOnlyItsOwnThreeChannels)
{
    JuceTestEnvironment env;
    LumetraColourSelector rgb (10, false, false, false);
    EXPECT_EQ (rgb.getCurrentColour(), Colours::black) << "what its channels, all at 0, make";
    EXPECT_EQ (LumetraColourSelector (10, true, false, false).getCurrentColour(), Colours::white) << "no ink";
    rgb.setColourValues (10, 20, 256 + 30, 40, 50, 60, 70, 80, dontSendNotification);
    EXPECT_EQ (rgb.getColourFromRGB(), Colour (10, 20, 30)); // the low 8 bits of each value
    EXPECT_EQ (rgb.getCurrentColour(), Colour (10, 20, 30));
    // Start at 1 so that a getCMY() that wrote nothing would give a sum of 3 and fail the check
    // for 0.
    uint8 c = 1, m = 1, y = 1;
    rgb.getCMY (c, m, y);
    EXPECT_EQ ((int) c + m + y, 0);
    // Amber and white are stored although this selector was built with both switched off.
    EXPECT_EQ (rgb.getAmber(), 40);
    EXPECT_EQ (rgb.getWhite(), 50);

    LumetraColourSelector cmy (10, true, false, false);
    cmy.setColourValues (10, 20, 30, 0, 0, 55, 0, 255, dontSendNotification);
    // Each channel is 255 minus its ink: 255 - 55 = 200, 255 - 0 = 255, 255 - 255 = 0.
    EXPECT_EQ (cmy.getCurrentColour(), Colour (200, 255, 0));
    EXPECT_EQ (cmy.getColourFromRGB(), Colours::black);
    cmy.getCMY (c, m, y);
    EXPECT_EQ (std::vector<int> ({ c, m, y }), std::vector<int> ({ 55, 0, 255 }));

    EXPECT_EQ (cmy.getNumSwatches(), 0);
    // With no swatches, any index is out of range; asking for one gives black.
    EXPECT_EQ (cmy.getSwatchColour (3), Colours::black);
}

TEST (LumetraColourSelector, changeMessagesFollowRealChangesOnly)
{
    WindowTestEnvironment env;
    ShownSelector shown (10, false, false, false, 200, 200);
    auto& selector = shown.selector;
    ChangeCounter changes (selector);

    selector.setColourValues (255, 0, 0, 0, 0, 0, 0, 0, sendNotification);
    selector.setColourValues (0, 0, 255, 0, 0, 0, 0, 0, sendNotification);
    EXPECT_EQ (changes.settle(), 1); // two changes in one loop cycle arrive as one

    selector.setColourValues (0, 0, 255, 0, 0, 9, 9, 9, sendNotification); // CMY is not stored in RGB mode
    // Blue is already 255 and the three inks are ignored, so nothing changed and nothing is sent,
    // even with sendNotification.
    EXPECT_EQ (changes.settle(), 0);

    // Without sliders a silent change stays silent, yet the markers follow the values.
    selector.setColourValues (0, 0, 128, 0, 0, 0, 0, 0, dontSendNotification);
    EXPECT_EQ (changes.settle(), 0);
    auto* field = childNamed (selector, "ColourSpace");
    auto* hue = childNamed (selector, "HueSelector");
    ASSERT_NE (field, nullptr);
    ASSERT_NE (hue, nullptr);
    EXPECT_TRUE (slidersOf (selector).isEmpty());
    // The marker is the first child of both the field and the hue strip.
    auto* fieldMarker = field->getChildComponent (0);
    // A marker is 14 pixels wide or high, so it travels the size less 14. Pure blue has full
    // saturation, hence the right edge, and brightness 128/255, about half way down. Its hue of
    // 240 degrees out of 360 puts the strip marker two thirds down.
    EXPECT_EQ (fieldMarker->getBounds(), Rectangle<int> (field->getWidth() - 14, roundToInt ((1.0f - 128.0f / 255.0f) * (float) (field->getHeight() - 14)), 14, 14));
    EXPECT_EQ (hue->getChildComponent (0)->getBounds(), Rectangle<int> (0, roundToInt ((hue->getHeight() - 14) * (2.0f / 3.0f)), hue->getWidth(), 14));
}

TEST (LumetraColourSelector, aSilentChangeStillReportsOnceWhenItMovesASlider)
{
    WindowTestEnvironment env;
    ShownSelector shown (14, false, true, true, 250, 340);
    auto& selector = shown.selector;
    ChangeCounter changes (selector);
    const auto sliders = slidersOf (selector);
    ASSERT_EQ (sliders.size(), 5);

    selector.setColourValues (1, 2, 3, 4, 5, 0, 0, 0, dontSendNotification);
    // Five sliders move, yet their reports merge into one message.
    EXPECT_EQ (changes.settle(), 1); // the sliders reporting back
    Array<double> values;
    for (auto* s : sliders)
        values.add (s->getValue());
    EXPECT_EQ (values, Array<double> ({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ (sliders[0]->getTextFromValue (sliders[0]->getValue()), "Red:1");

    // The same values again move no slider and change no channel, so even a notifying call stays
    // quiet.
    selector.setColourValues (1, 2, 3, 4, 5, 0, 0, 0, sendNotification);
    EXPECT_EQ (changes.settle(), 0);
}

TEST (LumetraColourSelector, layoutFollowsTheSectionsShown)
{
    WindowTestEnvironment env;
    ShownSelector shown (14, true, true, true, 250, 340);
    auto& selector = shown.selector;
    // The field ends at x 208, the strip starts 4 pixels further on and ends at 246, 4 pixels
    // short of the right edge.
    EXPECT_EQ (childNamed (selector, "ColourSpace")->getBounds(), Rectangle<int> (4, 38, 204, 196));
    EXPECT_EQ (childNamed (selector, "HueSelector")->getBounds(), Rectangle<int> (212, 38, 34, 196));

    const auto sliders = slidersOf (selector);
    StringArray names;
    for (int i = 0; i < sliders.size(); ++i)
    {
        names.add (sliders[i]->channelName);
        // Sliders start at 38 + 196 = 234, directly below the field, one every 20 pixels with a
        // gap of 2 between them.
        EXPECT_EQ (sliders[i]->getBounds(), Rectangle<int> (10, 234 + 20 * i, 230, 18));
    }
    EXPECT_EQ (names, StringArray ({ "Cyan", "Magenta", "Yellow", "Amber", "White" }));

    // Sliders only, white without amber: white takes the fourth slot, right under the preview.
    LumetraColourSelector plain (6, false, false, true);
    plain.setSize (200, 300);
    const auto plainSliders = slidersOf (plain);
    ASSERT_EQ (plainSliders.size(), 4);
    EXPECT_EQ (plainSliders[3]->channelName, "White");
    EXPECT_EQ (plainSliders[0]->getBounds(), Rectangle<int> (10, 38, 180, 20));
}

TEST (LumetraColourSelector, typedTextIsReadAsItsLeadingNumber)
{
    WindowTestEnvironment env;
    ShownSelector shown (14, false, false, false, 250, 340);
    auto& selector = shown.selector;
    ChangeCounter changes (selector);
    auto* green = slidersOf (selector)[1];

    struct Case { const char* typed; int expected; };
    // Reading stops at the first character that is not part of a number, so a leading channel name
    // gives 0. Values above the range are held at 255, and empty text gives 0.
    const Case cases[] = { { "128", 128 }, { "Green:128", 0 }, { "77abc", 77 }, { "900", 255 }, { "", 0 } };
    for (const auto& c : cases)
    {
        // 50 is none of the expected results, so each row has to change the value.
        selector.setColourValues (0, 50, 0, 0, 0, 0, 0, 0, dontSendNotification);
        // Discards the messages from this reset, which would otherwise satisfy the count at the
        // end of the loop.
        changes.settle();
        green->showTextBox();
        auto* label = dynamic_cast<Label*> (green->getChildComponent (0));
        ASSERT_NE (label, nullptr);
        ASSERT_NE (label->getCurrentTextEditor(), nullptr);
        label->getCurrentTextEditor()->setText (c.typed, false);
        // false keeps the typed text, so closing the editor commits it. The channel is updated at
        // once, while the change message comes later.
        label->hideEditor (false);
        EXPECT_EQ ((int) selector.green, c.expected) << c.typed;
        EXPECT_GE (changes.settle(), 1) << c.typed;
    }
}

TEST (LumetraColourSelector, draggingTheFieldAndHueStripSetsBothChannelSets)
{
    WindowTestEnvironment env;
    ShownSelector shown (14, false, true, true, 250, 340);
    auto& selector = shown.selector;
    selector.setColourValues (255, 0, 0, 30, 40, 0, 0, 0, dontSendNotification);
    ChangeCounter changes (selector);
    changes.settle();
    Mouse mouse (selector);

    // Field (4, 38, 204 x 196): its inner area starts 7 pixels in.
    const auto field = childNamed (selector, "ColourSpace")->getBounds();
    const auto top = field.getPosition() + Point<int> (7, 7);
    // The inner area is 204 - 14 = 190 by 196 - 14 = 182 pixels, so x 95 is half the saturation
    // and y 0 full brightness.
    mouse.press (top + Point<int> (95, 0)); // saturation 0.5, brightness 1
    EXPECT_TRUE (selector.isDragging());
    mouse.drag (top + Point<int> (190, 91)); // saturation 1, brightness 0.5
    EXPECT_TRUE (selector.isDragging());
    EXPECT_GE (changes.settle(), 1);
    EXPECT_TRUE (changes.draggingSeen.getLast());
    EXPECT_EQ (selector.getColourFromRGB(), Colour::fromHSV (0.0f, 1.0f, 1.0f - 91.0f / 182.0f, 1.0f));
    // Unlike setColourValues() in RGB mode, a drag also writes the inks, as complements of red,
    // green and blue. Amber and white keep their values.
    EXPECT_EQ ((int) selector.cyan, 255 - selector.red);
    EXPECT_EQ ((int) selector.magenta, 255 - selector.green);
    EXPECT_EQ ((int) selector.yellow, 255 - selector.blue);
    EXPECT_EQ (std::vector<int> ({ selector.getAmber(), selector.getWhite() }), std::vector<int> ({ 30, 40 }));
    mouse.release (top + Point<int> (190, 91));
    EXPECT_FALSE (selector.isDragging());
    EXPECT_EQ (changes.settle(), 0); // releasing the field sends nothing

    // Hue strip: a release elsewhere acts as a last drag.
    const auto hue = childNamed (selector, "HueSelector")->getBounds();
    const auto strip = hue.getPosition() + Point<int> (hue.getWidth() / 2, 7);
    mouse.press (strip);
    EXPECT_TRUE (selector.isDragging());
    // Drops anything the press sent, so the count below belongs to the release alone.
    changes.settle();
    // 91 of the strip's 182 inner pixels gives hue 0.5. Saturation and brightness stay as the
    // field drag left them.
    mouse.release (strip + Point<int> (0, 91)); // hue 0.5
    EXPECT_FALSE (selector.isDragging());
    EXPECT_EQ (changes.settle(), 1);
    EXPECT_FALSE (changes.draggingSeen.getLast());
    EXPECT_EQ (selector.getCurrentColour(), Colour::fromHSV (0.5f, 1.0f, 1.0f - 91.0f / 182.0f, 1.0f));
    EXPECT_EQ ((int) selector.cyan, 255 - selector.red);
    EXPECT_EQ (slidersOf (selector)[1]->getValue(), selector.green);
}

TEST (LumetraColourSelector, aSliderDragReportsWhileDraggingAndOnceMoreAtTheEnd)
{
    WindowTestEnvironment env;
    ShownSelector shown (4, true, false, false, 200, 200);
    auto& selector = shown.selector;
    ChangeCounter changes (selector);
    changes.settle();
    Mouse mouse (selector);

    const auto magenta = slidersOf (selector)[1]->getBounds();
    mouse.press (magenta.getCentre());
    EXPECT_TRUE (selector.isDragging());
    mouse.drag (magenta.getCentre().withX (magenta.getRight() - 1));
    EXPECT_GE (changes.settle(), 1);
    EXPECT_TRUE (changes.draggingSeen.getLast());
    // A lower bound, not 255, because the pointer stops one pixel short of the slider's right
    // edge.
    EXPECT_GT ((int) selector.magenta, 200);
    EXPECT_EQ (selector.getCurrentColour().getGreen(), 255 - selector.magenta);
    EXPECT_EQ ((int) selector.red + selector.green + selector.blue, 0); // CMY mode leaves RGB alone

    mouse.release (magenta.getCentre().withX (magenta.getRight() - 1));
    EXPECT_FALSE (selector.isDragging());
    // The closing message arrives with isDragging() already false, which lets a listener tell the
    // final value from those sent during the drag.
    EXPECT_EQ (changes.settle(), 1);
    EXPECT_FALSE (changes.draggingSeen.getLast());
}

// Destroying the selector delivers a queued change at once, without the message loop. The listener
// is declared outside the inner block because it must outlive the selector for that last call.
TEST (LumetraColourSelector, aPendingChangeArrivesBeforeTheSelectorGoes)
{
    JuceTestEnvironment env;
    int received = 0;
    struct Listener final : ChangeListener
    {
        int& count;
        explicit Listener (int& c) : count (c) {}
        void changeListenerCallback (ChangeBroadcaster*) override { ++count; }
    } listener (received);
    {
        LumetraColourSelector selector (10, false, false, false);
        selector.addChangeListener (&listener);
        selector.setColourValues (1, 2, 3, 0, 0, 0, 0, 0, sendNotification);
        // The loop has not run since the change, so the message is still waiting.
        EXPECT_EQ (received, 0);
    }
    EXPECT_EQ (received, 1);
}
