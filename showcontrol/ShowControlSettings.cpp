/*
 * Turns the text of Things rows into switches and sizes, with the caller's defaults filling
 * whatever a row does not give.
 */
#include "showcontrol/ShowControlSettings.h"
#include "database/ThingModel.h"

#include <cstdio>

namespace ShowControlSettings
{
bool isOn (const juce::String& name, int defaultValue)
{
    return ThingModel::getIntValue (name, defaultValue) == 1;
}

std::vector<int> readNumbers (const juce::String& name, std::vector<int> defaults)
{
    const auto rows = ThingModel::getValues (name);
    // Four is the limit because the scan below passes five addresses, one of them for the id.
    if (rows.size() != 1 || defaults.empty() || defaults.size() > 4)
        return defaults;

    // The entry starts with the row's id; the scan stops at the first number that does not read.
    int scanned[5] = {};
    // Slot 0 takes the id, so each default sits one place higher. With defaults 4 and 8, the row
    // "17|6|x" reads 17 and 6, stops at x and gives 6 and 8.
    for (size_t i = 0; i < defaults.size(); ++i)
        scanned[i + 1] = defaults[i];
    juce::String format ("%d");
    for (size_t i = 0; i < defaults.size(); ++i)
        format << "|%d";
    std::sscanf (rows[0].toRawUTF8(), format.toRawUTF8(), &scanned[0], &scanned[1], &scanned[2], &scanned[3], &scanned[4]);

    for (size_t i = 0; i < defaults.size(); ++i)
        defaults[i] = scanned[i + 1];
    return defaults;
}

std::vector<int> readSize (const juce::String& name, std::vector<int> defaults, std::vector<int> upperLimits)
{
    auto numbers = readNumbers (name, std::move (defaults));
    // A number without a limit of its own passes through unclamped.
    for (size_t i = 0; i < numbers.size() && i < upperLimits.size(); ++i)
        numbers[i] = juce::jlimit (1, upperLimits[i], numbers[i]);
    return numbers;
}
} // namespace ShowControlSettings
