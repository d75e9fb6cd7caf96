/*
    The show file's schema at version 11: the create script with the default
    rows of a new show, the table definitions that the upgrade rebuilds, and
    the fixed list of tables and columns that row models may name in SQL
    (show tables and the attached fixture library's tables).

    Plain data; any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace ShowSchema
{
// The schema version that this release reads and writes.
constexpr int currentVersion = 11;

// The whole create script: nineteen tables, then the default rows.
const juce::String& createScript();

// Single table definitions, exactly as in the create script (used by the upgrade).
extern const char* const cuesHavePalettesTable;
extern const char* const thingsTable;
extern const char* const snapshotElementsTable;

// True when the table is a show or fixture-library table and the column one of its columns.
bool isKnownColumn (const juce::String& table, const juce::String& column);
bool isKnownTable (const juce::String& table);
} // namespace ShowSchema
