/*
 * Derives the interface's shades from one base colour and one contrast, and installs a
 * look-and-feel. applyLookAndFeel runs the whole chain: settings into palette, old look-and-feel
 * out, new one in, and the hook last, when both are in place.
 */
#include "app/GuiPalette.h"
#include "app/AppSettings.h"
#include "app/HalvixLookAndFeel.h"

std::function<void()> onLookAndFeelApplied;

namespace
{
std::unique_ptr<HalvixLookAndFeel> applicationLookAndFeel;

int scaleChannel (uint8 c, double factor)
{
    // In single precision, as the palette was always computed: 90 / 1.5 must give 60.
    return (int) jlimit (0.0f, 255.0f, (float) c * (float) factor);
}

// One channel of the conversion from hue to RGB. After t is wrapped into 0 to 1, the channel
// climbs from p to q over the first sixth, stays at q up to one half, falls back to p by two
// thirds and stays there.
float hueToChannel (float p, float q, float t)
{
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (6.0f * t < 1.0f) return p + (q - p) * 6.0f * t;
    if (2.0f * t < 1.0f) return q;
    if (3.0f * t < 2.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}
} // namespace

void GuiPalette::resetToBuiltIn()
{
    // The same values as the initialisers in the header, so a change belongs in both. The shades
    // are fixed here, not scaled: red 0x44 times 1.5 would be 0x66, but lighterColour has 0x7F.
    baseColour = Colour (0xFF444D5A);
    darkerColour = Colour (0xFF3B414A);
    darkestColour = Colour (0xFF212E43);
    lighterColour = Colour (0xFF7F8B9D);
    lightestColour = Colour (0xFF858E9D);
    highlightColour = Colour (0xFF444D5A);
    textColour = Colour (0xFFFFFFFF);
    contrastTextColour = Colour (0xFF000000);
    contrast = 1.5;
    smallFontSize = 12;
    largeFontSize = 16;
    showControlFontSize = 16;
}

void GuiPalette::setFontSizes (int small, int large, int showControl)
{
    smallFontSize = jmax (8, small);
    largeFontSize = jmax (8, large);
    showControlFontSize = jmax (8, showControl);
}

Colour scaleGuiColour (Colour base, double factor)
{
    return Colour ((uint8) scaleChannel (base.getRed(), factor),
                   (uint8) scaleChannel (base.getGreen(), factor),
                   (uint8) scaleChannel (base.getBlue(), factor),
                   (uint8) 255);
}

Colour highlightFromBase (Colour base)
{
    const float r = base.getRed() / 255.0f, g = base.getGreen() / 255.0f, b = base.getBlue() / 255.0f;
    const float mx = jmax (r, g, b), mn = jmin (r, g, b), delta = mx - mn;

    const float l = (mx + mn) / 2.0f;
    float s = 0.0f, h = 0.0f;
    // A grey has no hue and would divide by zero here, so both stay 0. The steps below still give
    // it hue 0.66 and saturation 0.1, a faint blue.
    if (delta != 0.0f)
    {
        s = l < 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
        const float dr = ((mx - r) / 6.0f + delta / 2.0f) / delta;
        const float dg = ((mx - g) / 6.0f + delta / 2.0f) / delta;
        const float db = ((mx - b) / 6.0f + delta / 2.0f) / delta;
        if (r == mx)      h = db - dg;
        else if (g == mx) h = 1.0f / 3.0f + dr - db;
        else              h = 2.0f / 3.0f + dg - dr;
        if (h < 0.0f) h += 1.0f;
        if (h > 1.0f) h -= 1.0f;
    }

    float h2 = h + 0.66f;
    if (h2 > 1.0f) h2 -= 1.0f;
    const float s2 = jmin (s + 0.1f, 1.0f);
    const float l2 = jmin (l + 0.3f, 1.0f);

    float red = l2, green = l2, blue = l2;
    if (s2 != 0.0f)
    {
        const float q = l2 < 0.5f ? l2 * (1.0f + s2) : l2 + s2 - s2 * l2;
        const float p = 2.0f * l2 - q;
        red = hueToChannel (p, q, h2 + 1.0f / 3.0f);
        green = hueToChannel (p, q, h2);
        blue = hueToChannel (p, q, h2 - 1.0f / 3.0f);
    }
    return Colour ((uint8) (int) (red * 255.0f), (uint8) (int) (green * 255.0f), (uint8) (int) (blue * 255.0f), (uint8) 255);
}

void applyGuiColourScheme()
{
    // Numbers in settings are read in the "C" way whatever the locale: getDoubleValue is locale-free.
    const auto contrastText = getAppSetting ("guiContrast").trim();
    // Text such as "-" would be read as 0, so without a digit the contrast stays as it is.
    if (contrastText.isNotEmpty() && contrastText.containsOnly ("0123456789.-+eE")
        && contrastText.containsAnyOf ("0123456789"))
        GuiPalette::contrast = contrastText.getDoubleValue();

    const auto colourText = getAppSetting ("guiColour").trim();
    // Without a stored colour the shades stay as they are, although the contrast has been taken
    // over.
    if (colourText.isEmpty())
        return;
    // The cast turns the signed text back into ARGB: -12300966 becomes 0xFF444D5A.
    if (colourText.containsOnly ("0123456789-+") && colourText.containsAnyOf ("0123456789"))
        GuiPalette::baseColour = Colour ((uint32) colourText.getLargeIntValue()).withAlpha ((uint8) 255);

    const auto base = GuiPalette::baseColour;
    const double c = GuiPalette::contrast;
    // With red 68 and contrast 1.5 the four shades get 45, 30, 102 and 153.
    GuiPalette::darkerColour = scaleGuiColour (base, 1.0 / c);
    GuiPalette::darkestColour = scaleGuiColour (base, 1.0 / (c * c));
    GuiPalette::lighterColour = scaleGuiColour (base, c);
    GuiPalette::lightestColour = scaleGuiColour (base, c * c);

    // An average of exactly 128 still counts as dark and gets white text.
    const bool lightBase = (base.getRed() + base.getGreen() + base.getBlue()) / 3.0 > 128.0;
    GuiPalette::textColour = lightBase ? Colours::black : Colours::white;
    GuiPalette::contrastTextColour = lightBase ? Colours::white : Colours::black;

    GuiPalette::highlightColour = highlightFromBase (base);
}

void applyLookAndFeel()
{
    applyGuiColourScheme();
    deleteApplicationLookAndFeel();

    applicationLookAndFeel = std::make_unique<HalvixLookAndFeel>();
    LookAndFeel::setDefaultLookAndFeel (applicationLookAndFeel.get());

    if (onLookAndFeelApplied != nullptr)
        onLookAndFeelApplied();
}

void deleteApplicationLookAndFeel()
{
    if (applicationLookAndFeel == nullptr)
        return;
    // The framework keeps a plain pointer to its default, so it is taken back before the object is
    // deleted.
    LookAndFeel::setDefaultLookAndFeel (nullptr);
    applicationLookAndFeel = nullptr;
}
