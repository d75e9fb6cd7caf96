/*
    A titled frame: a 20-pixel header label over a content component, with an
    optional extra component at the content's left or above it (a toolbar).
    It deletes its children with itself. Message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

class HeaderCanvas : public Component
{
public:
    // The title is passed through the translation table.
    explicit HeaderCanvas (const String& title);
    ~HeaderCanvas() override;

    // Takes ownership of the content and of the extra component.
    void setContent (Component* content);
    void setExtraComponent (Component* extra, bool atLeft);

    void resized() override;
    void lookAndFeelChanged() override;

    Label& getHeaderLabel() { return *header; }

    static constexpr int headerHeight = 20;

private:
    Label* header = nullptr;
    Component* content = nullptr;
    Component* extra = nullptr;
    bool extraAtLeft = false;
};
