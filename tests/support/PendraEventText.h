/*
    A surface event as one line for test comparisons: "surface:type:page"
    and each list entry as "k/f/F{page,index,value}". Any thread.
*/
#pragma once

#include "events/PendraEvent.h"

inline std::string describe (const PendraEvent& event)
{
    juce::String text;
    text << event.surface << ":" << event.elementType << ":" << event.page;
    auto add = [&text] (const char* tag, const std::vector<PendraControl>& list)
    {
        for (auto& c : list)
            text << " " << tag << "{" << c.page << "," << c.index << "," << (int) c.value << "}";
    };
    add ("k", event.keys);
    add ("f", event.flashes);
    add ("F", event.faders);
    return text.toStdString();
}
