// Fixture libraries for tests, built the way the build makes Fixtures.lsf:
// the library schema followed by a data text (ours, or a test's own).
#pragma once

#include "FixtureLibrarySql.h"
#include "database/CppSQLite3.h"
#include "database/HalvixDatabase.h"

#include <juce_core/juce_core.h>

inline void buildFixtureLibrary (const juce::File& file, const char* dataSql = fixtureLibraryDataSql)
{
    file.deleteFile();
    CppSQLite3DB db;
    db.open (file.getFullPathName().toRawUTF8());
    db.execDML (fixtureLibrarySchemaSql);
    db.execDML (dataSql);
}

// Points the show database at a library for one test and back at the program's own after.
class ScopedFixtureLibrary
{
public:
    explicit ScopedFixtureLibrary (const juce::File& file) { HalvixDatabase::setFixtureLibraryFile (file); }
    ~ScopedFixtureLibrary() { HalvixDatabase::setFixtureLibraryFile ({}); }
};
