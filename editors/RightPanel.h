/*
    The programmer's right half: the panel that holds the recorder, the table
    of the working look's rows, and gives it its whole area. Message thread
    only.
*/
#pragma once

#include "app/ColouredBox.h"

class ProgrammerPanel;
class RecorderComponent;

class RightPanel : public ColouredBox
{
public:
    explicit RightPanel (ProgrammerPanel* owner);

    void resized() override;

    // The recorder shows this look (the working copy) from its last tweak row on.
    void showLook (int lookId);
    // Selects the row of that tweak; a negative id clears the selection, an unknown one changes nothing.
    void showTweak (int tweakId);
    // The recorder's save-as dialogs; false when cancelled.
    bool showSaveAsDialog (bool isPalette);

    int getShownLookId() const;
    RecorderComponent& getRecorder() const { return *recorder; }

private:
    RecorderComponent* recorder = nullptr; // owned child
};
