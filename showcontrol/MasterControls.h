/*
    The strip of master controls along the bottom edge of the show control
    window: grand master and speed faders, tap tempo, resync of oscillator
    effects, stop-all (after a question), the edit-settings toggle that shows
    the element properties dialog, and help. The faders drive the engine's
    grand master and speed, send OSC feedback, and the speed is stored in the
    show as "MasterTempo" (at most about a second later). The remote entry
    points move the same faders and click the same buttons. Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"
#include "showcontrol/MasterSliders.h"

#include <memory>

// An image button: the look-and-feel's button with an icon left of its text.
class HalvixButton2 : public TextButton
{
public:
    HalvixButton2 (const String& name, const Image& iconImage, const String& tooltip);
    void paintButton (Graphics& g, bool mouseOver, bool down) override;

    std::unique_ptr<Drawable> icon;
    float iconIndent = 2.0f;
};

class MasterControls : public ColouredBox,
                       public Slider::Listener,
                       public Button::Listener,
                       private Timer
{
public:
    static constexpr int stripHeight = 55;

    MasterControls();
    ~MasterControls() override;

    void paint (Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    void sliderValueChanged (Slider* slider) override;
    void buttonClicked (Button* button) override;

    // One tap at the millisecond counter's nowMs.
    void tapTempo (uint32 nowMs);
    void tapTempo() { tapTempo (Time::getMillisecondCounter()); }
    // The 100 ms timer (tests call it directly).
    void tick();

    GmSlider* grandMaster = nullptr;
    TempoSlider* speed = nullptr;
    HalvixButton2* tapButton = nullptr;
    HalvixButton2* resyncButton = nullptr;
    HalvixButton2* stopButton = nullptr;
    HalvixButton2* editButton = nullptr;
    HalvixButton2* helpButton = nullptr;

private:
    void timerCallback() override { tick(); }
    void storeTempo();

    int ticks = 0;
    uint32 lastTapMs = 0;
    int msSinceTap = 0;
    double averageBpm = 0.0;
    double tapCount = 0.0;
    bool tempoDirty = false;
};
