/*
    The interface palette every window paints with: colours derived from one
    interface colour and one contrast ("guiColour", "guiContrast"), and the
    three font sizes of the show. Plain values, read and written on the
    message thread only.
*/
#pragma once

#include "app/JuceHeader.h"

struct GuiPalette
{
    static inline Colour baseColour { 0xFF444D5A };
    static inline Colour darkerColour { 0xFF3B414A };
    static inline Colour darkestColour { 0xFF212E43 };
    static inline Colour lighterColour { 0xFF7F8B9D };
    static inline Colour lightestColour { 0xFF858E9D };
    static inline Colour highlightColour { 0xFF444D5A };
    static inline Colour textColour { 0xFFFFFFFF };
    static inline Colour contrastTextColour { 0xFF000000 };
    static inline double contrast = 1.5;
    static inline int smallFontSize = 12;
    static inline int largeFontSize = 16;
    static inline int showControlFontSize = 16;

    // Back to the built-in values (tests, and a fresh start).
    static void resetToBuiltIn();

    // The show's font sizes (opening a show, the preferences), each raised to at least 8.
    static void setFontSizes (int small, int large, int showControl);
};

// Each of red, green and blue times factor, limited to 0..255 and truncated; alpha 255.
Colour scaleGuiColour (Colour base, double factor);

// The highlight colour: the base's hue turned by 0.66, a little more saturated and lighter.
Colour highlightFromBase (Colour base);

// Recomputes the palette's colours from the settings.
void applyGuiColourScheme();

// Recomputes the palette and installs a new look-and-feel on the desktop.
void applyLookAndFeel();

// Shut-down: restores the framework's look-and-feel and deletes ours.
void deleteApplicationLookAndFeel();

// A hook for windows outside this folder that must repaint after a change
// (the device browser); null until one sets it.
extern std::function<void()> onLookAndFeelApplied;
