/*
    The programmer's left half: the tabs "Attributes" (the attribute panel)
    and "Effect Params" (the effect strip). Only the page of the current tab
    is visible. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class AttributePanel;
class FxStrip;
class ProgrammerPanel;

class LeftTabbedArea : public TabbedComponent
{
public:
    explicit LeftTabbedArea (ProgrammerPanel* owner);
    ~LeftTabbedArea() override;

    void currentTabChanged (int newCurrentTabIndex, const String& newCurrentTabName) override;

    AttributePanel& getAttributePanel() const { return *attributePanel; }
    FxStrip& getFxStrip() const { return *fxStrip; }

private:
    std::unique_ptr<AttributePanel> attributePanel;
    std::unique_ptr<FxStrip> fxStrip;
};
