/*
    The programmer's "Effect Params" page: one control per parameter that the
    shown effect tweak's script declares (title, float, integer, switch,
    menu, RGB colour). A change of a control runs the script with every
    control's value on the programmer's layer; while a slider or colour is
    dragged the runs are coalesced to at most one per frame. The end of a
    gesture stores the parameters of the strip's last run with the tweak.
    Every run names the strip's own script, values and layer. Showing the
    strip runs and stores nothing. Message thread only; a run waits for the scripting thread.
*/
#pragma once

#include "app/ColouredViewport.h"
#include "app/LumetraColourSelector.h"
#include "database/TweakModel.h"
#include "engine/scripting/PythonParam.h"

#include <memory>
#include <vector>

class ProgrammerPanel;

// One control of the strip and the text it hands to the script.
class FxParameter
{
public:
    explicit FxParameter (Component* c) : control (c) {}
    virtual ~FxParameter() = default;
    virtual String getValueText() const = 0;
    Component* control;
};

class FxStrip : public ColouredViewport,
                public Slider::Listener,
                public Button::Listener,
                public ChangeListener,
                public ComboBox::Listener,
                private Timer
{
public:
    explicit FxStrip (ProgrammerPanel* owner);
    ~FxStrip() override;

    void populate (TweakModel effectTweak, const std::vector<PythonParam*>& params);
    void clear();
    // Runs the script now with every control's value.
    void runEffect();

    void resized() override;
    void lookAndFeelChanged() override;
    void sliderValueChanged (Slider* slider) override;
    void sliderDragEnded (Slider* slider) override;
    void buttonClicked (Button* button) override;
    void changeListenerCallback (ChangeBroadcaster* source) override;
    void comboBoxChanged (ComboBox* comboBox) override;
    void mouseUp (const MouseEvent& event) override;

    int getTweakId() const { return tweak.getId(); }
    const std::vector<std::unique_ptr<FxParameter>>& getParameters() const { return parameters; }
    StringArray getValueTexts() const;
    int getRunCount() const { return runCount; }

private:
    void timerCallback() override;
    // A run now, or at the next frame when one ran within this frame.
    void requestRun();
    void flushPendingRun();
    void store();
    void runStoreAndRender();

    ProgrammerPanel* programmer;
    Component content;
    std::vector<std::unique_ptr<FxParameter>> parameters;
    TweakModel tweak;
    String scriptName;
    std::vector<ScriptParamText> lastRunParameters;
    Label* header = nullptr;
    bool runPending = false;
    int runCount = 0;
};
