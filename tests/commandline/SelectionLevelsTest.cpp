// Dimmer levels on selections of one and of several kinds of fixture, typed on
// the command line and set with the programmer's "Dimmer" editor: the level
// reaches the dimmer of every selected device and no other channel, live and
// again when the recorded cue plays in the programmer. A device re-patched to
// another kind after the recording takes only a level stored as "dimmer".
#include "../editors/ProgrammerFixture.h"
#include "commandline/CliPanel.h"
#include "commandline/CmdText.h"
#include "database/LookModel.h"
#include "editors/AttributeEditors.h"
#include "mainwindow/MainWindow.h"

#include <algorithm>
#include <map>

namespace
{
struct SelectionLevels : ProgrammerFixture
{
    static constexpr int parRgb3 = 900002; // red, green, blue: no dimmer
    static constexpr int channels = 80;

    SelectionLevels()
    {
        // Besides the fixture's devices: a second generic dimmer and a par without a dimmer.
        PatchedFixtureModel().create (genericDimmer, 0, 41, 7, "Dev 7");
        PatchedFixtureModel().create (parRgb3, 0, 70, 8, "Dev 8");
        FixtureProxyFactory::getInstance()->reload();
        openProgrammer();
        openDevicesWindow();
        idle = outputs();
    }

    static std::vector<int> outputs()
    {
        engine().mergeLayers();
        const auto out = engine().getOutput();
        return { out.begin(), out.begin() + channels };
    }

    void enter (const juce::String& line)
    {
        auto& entry = window().getConsolePanel().getEntryField();
        entry.setText (line, false);
        entry.returnPressed();
    }

    juce::String console()
    {
        window().getConsolePanel().timerCallback();
        return consoleText();
    }

    // Gives the device another fixture mode at the same address, as a replacement unit does;
    // returns the mode it had.
    static int repatch (int device, int mode)
    {
        PatchedFixtureModel row;
        row.findByDeviceNumber (device);
        const int old = row.getFixtureModeId();
        row.setIntColumn ("FixtureModeID", mode, 1);
        return old;
    }

    void resetProgrammer()
    {
        resetProgrammerLayer();
        panel().loadLook (-1);
        panel().rebuildAttributeEditors();
    }

    SimpleEditor* dimmerEditor()
    {
        for (auto* editor : panel().getAttributePanel().getEditors())
            if (editor->getTitleButton().getButtonText() == "Dimmer")
                return dynamic_cast<SimpleEditor*> (editor);
        return nullptr;
    }

    std::vector<int> idle;
};
} // namespace

TEST_F (SelectionLevels, aLevelReachesTheDimmerOfEverySelectedDeviceAndNothingElseLiveAndReplayed)
{
    // Dimmer channels by device: the pars 1 and 2, the spot 3 (pan on 20), the generic
    // dimmers 4 and 7, the wash 5, the dimmer pack 6; device 8 has none.
    const std::map<int, std::vector<int>> dimmers { { 1, { 0 } },  { 2, { 10 } }, { 3, { 25 } }, { 4, { 40 } },
                                                    { 5, { 50 } }, { 6, { 60 } }, { 7, { 41 } } };
    struct Case
    {
        const char* line;
        std::vector<int> devices;
        std::vector<int> alsoLevelled {}; // channels beyond the devices' dimmers
        bool dimmerEditor = true;         // the selection shows an editor titled "Dimmer"
        struct
        {
            int device = 0, mode = 0;
            std::vector<int> dimmers; // the device's channels levelled on replay
        } repatched {};               // after recording, the group becomes mixed
    };
    const Case cases[] = {
        { "4 + 7", { 4, 7 } },
        { "1 + 2", { 1, 2 } },
        { "3", { 3 } },
        { "6", { 6 }, { 61, 62, 63 }, false }, // one kind: every dimmer of the pack, as always
        { "8", { 8 }, {}, false },
        { "3 + 4", { 3, 4 } },
        { "4 + 3", { 4, 3 } },
        { "1 + 3 + 7", { 1, 3, 7 } },
        { "1/8", { 1, 2, 3, 4, 5, 6, 7, 8 } },
        // Recorded on one kind: "dimmer" reaches the spot's own; the generic dimmers' channel 0
        // is not the five-channel par's.
        { "1 + 2", { 1, 2 }, {}, true, { 2, spot, { 15 } } },
        { "4 + 7", { 4, 7 }, {}, true, { 7, parRgb5, {} } },
    };
    const int level = 102; // 40 %
    const juce::String noDimmerNote ("Devices without a dimmer were left as they are: 8");

    int cueNumber = 50;
    for (bool editor : { false, true })
        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (editor ? "editor: " : "command line: ") + c.line);
            resetProgrammer();
            ASSERT_EQ (outputs(), idle);

            // The output with the level on the case's channels, the devices' dimmers as given.
            auto levelled = [&] (std::vector<int> out, const std::map<int, std::vector<int>>& dimmersOf) {
                for (int channel : c.alsoLevelled)
                    out[(size_t) channel] = level;
                for (int device : c.devices)
                    if (dimmersOf.count (device) != 0)
                        for (int channel : dimmersOf.at (device))
                            out[(size_t) channel] = level;
                return out;
            };
            auto expected = levelled (idle, dimmers);

            if (editor)
            {
                select (c.devices);
                auto* dimmer = dimmerEditor();
                if (! c.dimmerEditor)
                {
                    EXPECT_EQ (dimmer, nullptr);
                    continue;
                }
                ASSERT_NE (dimmer, nullptr);
                dimmer->getSlider().setValue (level, juce::sendNotificationSync);
            }
            else
            {
                const auto before = console();
                enter (juce::String (c.line) + " @ 40");
                const auto logged = juce::StringArray::fromLines (console().substring (before.length()));
                const bool withoutDimmer = std::count (c.devices.begin(), c.devices.end(), 8) != 0;
                EXPECT_EQ (std::count (logged.begin(), logged.end(), noDimmerNote), withoutDimmer ? 1 : 0)
                    << logged.joinIntoString ("\n");
            }
            EXPECT_EQ (outputs(), expected) << "live";

            enter ("record cue " + juce::String (++cueNumber));
            LookModel cue;
            ASSERT_TRUE (cue.findByNumber (cueNumber, false));
            const auto& repatched = c.repatched;
            int patchedMode = 0;
            if (repatched.device != 0)
                patchedMode = repatch (repatched.device, repatched.mode);
            resetProgrammer();
            if (repatched.device != 0)
            {
                // The new mode's channels rest at their own defaults.
                auto dimmersNow = dimmers;
                dimmersNow[repatched.device] = repatched.dimmers;
                expected = levelled (outputs(), dimmersNow);
            }
            else
            {
                ASSERT_EQ (outputs(), idle);
            }
            panel().loadLook (cue.getId());
            EXPECT_EQ (outputs(), expected) << "replayed";

            if (repatched.device != 0)
                repatch (repatched.device, patchedMode);
        }
}
