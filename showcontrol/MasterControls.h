/*
    The strip of master controls along the bottom edge of the show control
    window (grand master, speed, tempo, stop, edit-settings toggle). For now
    an empty strip of its final height; the controls are built into it later.
    Message thread only.
*/
#pragma once

#include "app/ColouredBox.h"

class MasterControls : public ColouredBox
{
public:
    static constexpr int stripHeight = 55;

    MasterControls();
    void lookAndFeelChanged() override;
};
