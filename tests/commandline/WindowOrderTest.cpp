// The device browser and the programmer opened, closed and opened again in any
// order with the main window's buttons: a level typed on the command line
// selects in the browser, reaches the programmer that is open and goes out on
// the stage, read from the Art-Net packets a node on 127.0.0.1 receives.
#include "CommandLineFixture.h"
#include "app/LoopbackReceiver.h"
#include "app/ToolWindows.h"
#include "editors/AttributePanel.h"
#include "editors/ProgrammerPanel.h"
#include "editors/ProgrammerWindow.h"

#include <array>

namespace
{
enum class Step { programmerOn, programmerOff, browserOn, browserOff, levelWithoutSelection };

struct WindowOrder : CommandLineFixture
{
    LoopbackReceiver node;

    WindowOrder()
    {
        registerToolWindowMakers(); // the buttons make the program's own windows
        HalvixDatabase::getInstance()->execDML ("INSERT INTO Things (Name, Value) VALUES ('DmxOutput', 'ARTNET|1|"
                                                 + juce::String (node.port()) + "|127.0.0.1|0|0')");
        EXPECT_TRUE (window().openShow (show)); // again, for its output
        dialogs->clear();
    }

    static bool isOpen (ToolWindowKind kind) { return toolWindowSlot (kind) != nullptr; }

    // A click on the window's button of the main window, until the window is open or gone.
    void setOpen (ToolWindowKind kind, bool open)
    {
        if (isOpen (kind) == open)
            return;
        dialogs->clear();
        dialogs->answer (3); // a programmer holding a level: "Discard"
        window().getButton (kind).triggerClick();
        EXPECT_TRUE (JuceTestEnvironment::runUntil ([&] { return isOpen (kind) == open && ! isToolWindowClosing (kind); }))
            << (int) kind << (open ? " opens" : " closes");
        dialogs->clear();
    }

    void run (Step step)
    {
        switch (step)
        {
            case Step::programmerOn:  setOpen (ToolWindowKind::programmer, true); break;
            case Step::programmerOff: setOpen (ToolWindowKind::programmer, false); break;
            case Step::browserOn:     setOpen (ToolWindowKind::devices, true); break;
            case Step::browserOff:    setOpen (ToolWindowKind::devices, false); break;
            case Step::levelWithoutSelection:
                ASSERT_FALSE (isOpen (ToolWindowKind::devices));
                EXPECT_FALSE (enter ("2 @ 70"));
                EXPECT_TRUE (console().contains ("Error: no devices selected"));
                EXPECT_TRUE (isOpen (ToolWindowKind::programmer)) << "the level opens the programmer";
                break;
        }
    }

    // Waits for an Art-Net packet whose channels 1 to 5 hold these levels.
    bool stageShows (std::array<int, 5> levels)
    {
        const auto packet = node.receiveUntil ([&] (auto& p) {
            if (p.size() != 530)
                return false;
            for (size_t c = 0; c < levels.size(); ++c)
                if (p[18 + c] != levels[c])
                    return false;
            return true;
        }, 10000);
        return ! packet.empty();
    }
};

TEST_F (WindowOrder, aTypedLevelReachesTheStageWhateverOrderTheWindowsOpenedIn)
{
    using S = Step;
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        { "programmer, then browser", { S::programmerOn, S::browserOn } },
        { "a level without a selection opens the programmer, then browser", { S::levelWithoutSelection, S::browserOn } },
        { "browser, then programmer", { S::browserOn, S::programmerOn } },
        { "browser reopened beside the programmer", { S::browserOn, S::programmerOn, S::browserOff, S::browserOn } },
        { "programmer reopened beside the browser", { S::programmerOn, S::browserOn, S::programmerOff, S::programmerOn } },
        { "both closed, then the programmer first", { S::browserOn, S::programmerOn, S::browserOff, S::programmerOff,
                                                      S::programmerOn, S::browserOn } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setOpen (ToolWindowKind::programmer, false);
        setOpen (ToolWindowKind::devices, false);
        ASSERT_TRUE (stageShows ({ 0, 0, 0, 0, 0 })) << "the stage is dark before";
        for (auto step : c.steps)
            run (step);

        EXPECT_TRUE (enter ("1/4 @ 60"));
        auto* programmer = getProgrammerWindow();
        ASSERT_NE (programmer, nullptr);
        EXPECT_EQ (programmer->getPanel().getAttributePanel().getFixtures().size(), 4u) << "the programmer has the selection";
        EXPECT_TRUE (stageShows ({ 153, 153, 153, 153, 0 })) << "60 % on devices 1 to 4";
    }
}
} // namespace
