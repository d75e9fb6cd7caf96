/*
 * Checks which surface events count as the same trigger and that copies of an event are
 * independent. Events are built from their stored text, whose first two numbers are surface and
 * element type, then compared in both directions. Matching looks at type, page and index, but not
 * at the surface or at whether a key was pressed or released.
 */
#include "events/HalvixEvent.h"

#include <gtest/gtest.h>

namespace
{
PendraEvent fromText (const char* text)
{
    return HalvixEventPendra (juce::String (text)).event;
}

// Stored text carries no press state, so it is set afterwards; at() throws if the text produced no
// key.
PendraEvent withKeyValue (const char* text, juce::uint8 value)
{
    auto e = fromText (text);
    e.keys.at (0).value = value;
    return e;
}
} // namespace

TEST (PendraEventTest, matchingRule)
{
    struct MatchCase { PendraEvent a, b; bool equal; const char* why; };
    const MatchCase cases[] = {
        { fromText ("8:0:2"), fromText ("8:0:3"), false, "pages differ" },
        { fromText ("8:0:2"), fromText ("7:0:2"), true, "same page, surfaces ignored" },
        { fromText ("8:2:1:4"), fromText ("8:3:1:4"), false, "fader against flash" },
        { fromText ("8:1:1:4"), fromText ("9:1:1:4"), true, "same key, other surface" },
        { fromText ("8:1:1:4"), fromText ("8:1:1:5"), false, "index differs" },
        { fromText ("8:1:1:4"), fromText ("8:1:2:4"), false, "page differs" },
        { withKeyValue ("8:1:1:4", 1), withKeyValue ("8:1:1:4", 0), true, "press equals release" },
        { fromText ("7:7:2"), fromText ("7:7:2:9"), true, "same encoder" },
        { fromText ("7:7:2"), fromText ("7:7:3"), false, "encoder differs" },
        { fromText ("8:1:0:0"), fromText ("8:0:0"), false, "key against page change" },
        // An unreadable stored text never matches a page change of the surface.
        { fromText ("garbage"), fromText ("8:0:0"), false, "no trigger against page change" },
        { fromText ("garbage"), fromText ("8:1:0:0"), false, "no trigger against key" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        EXPECT_EQ (c.a == c.b, c.equal);
        // The rule must be symmetric, and != must be its exact opposite.
        EXPECT_EQ (c.b == c.a, c.equal);
        EXPECT_EQ (c.a != c.b, ! c.equal);
    }
}

TEST (PendraEventTest, defaultAndCopies)
{
    const PendraEvent none;
    EXPECT_EQ (none.surface, 0);
    EXPECT_EQ (none.elementType, PendraElementType::none);
    EXPECT_EQ (none.page, 0);

    auto a = fromText ("8:1:1:10");
    PendraEvent b;
    b = a;
    // Changing the original after the assignment must not reach the copy.
    a.keys[0].index = 3;
    EXPECT_EQ (b.keys.at (0).index, 10);
    // Assigning an event to itself must keep its keys.
    b = b;
    EXPECT_EQ (b.toTriggerString(), "8:1:1:10");
}
