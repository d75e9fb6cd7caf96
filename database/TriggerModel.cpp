#include "database/TriggerModel.h"

#include "triggers/TriggerText.h"

#include <climits>
#include <cstdlib>

std::vector<int> readColonNumbers (const juce::String& text, int count)
{
    std::vector<int> numbers ((size_t) count, 0);
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            if (*p != ':')
                break;
            ++p;
        }
        char* end = nullptr;
        const long value = std::strtol (p, &end, 10);
        if (end == p)
            break;
        numbers[(size_t) i] = (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
        p = end;
    }
    return numbers;
}

juce::KeyPress TriggerModel::getKeyPress() const
{
    const auto n = readColonNumbers (getParams(), 2);
    return juce::KeyPress (n[0], juce::ModifierKeys (n[1]), 0);
}

MyMidiMessage TriggerModel::getMidiMessage() const
{
    const auto n = readColonNumbers (getParams(), 3);
    return MyMidiMessage (n[0], n[1], n[2]);
}

HalvixEventPendra TriggerModel::getPendraEvent() const
{
    return HalvixEventPendra (getParams());
}

juce::String TriggerModel::getDescription() const
{
    return TriggerText::describeTrigger (getSource(), getParams());
}
