/*
    The attribute category of a channel, shared by the fixture library, the
    patch, the engine and the cue timings, and the subcategories that name a
    channel within its category. The values are the numbers the show and the
    fixture library store; a stored number that names no category is kept as
    it is. Plain values: any thread.
*/
#pragma once

#include <cstdint>

enum class AttributeCategory : int32_t
{
    none = 0, // the cue's overall timing; a channel without category
    position = 1,
    colour = 2,
    gobo = 3,
    focus = 4,
    shape = 5,
    beam = 6,
    dimmer = 7,
    control = 8
};

// The highest category number; a cue has one timing per number from 0 to this.
constexpr int highestAttributeCategory = static_cast<int> (AttributeCategory::control);

constexpr AttributeCategory categoryFromStored (int number) { return static_cast<AttributeCategory> (number); }
constexpr int storedNumber (AttributeCategory category) { return static_cast<int> (category); }

// Dimmer and Colour merge highest-takes-precedence and follow the masters;
// every other category merges latest-takes-precedence. A stepped colour channel
// (a wheel) picks a slot: the engine merges it as the other categories
// (DmxEngine::isHtpChannel).
constexpr bool isHtpCategory (AttributeCategory category)
{
    return category == AttributeCategory::dimmer || category == AttributeCategory::colour;
}

// A subcategory is stored as a number that means something only within its
// category, so these name numbers rather than make a type of their own.
struct PositionSubcategory
{
    enum : int32_t { pan = 1, tilt = 2, panFine = 3, tiltFine = 4 };
};

struct ColourSubcategory
{
    enum : int32_t { red = 1, green = 2, blue = 3, amber = 4, white = 5, cyan = 6, magenta = 7, yellow = 8 };
};

struct DimmerSubcategory
{
    enum : int32_t { coarse = 0, fine = 1 };
};
