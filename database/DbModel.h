/*
    One row of one show (or fixture-library) table: the table name, the name
    of its id column and the row id (0 for "no row"). Holds no column values:
    every read goes to the database, every write is announced to the show
    database's observers. Plain value, copied freely; used on the thread that
    made it (see HalvixDatabase for the threads that reach the database).
*/
#pragma once

#include "database/HalvixDatabase.h"

#include <juce_core/juce_core.h>
#include <vector>

class DbModel
{
public:
    DbModel (const juce::String& table, const juce::String& idColumn, int id);
    virtual ~DbModel() = default;

    DbModel (const DbModel&) = default;
    DbModel& operator= (const DbModel&) = default;

    int getId() const { return id; }
    const juce::String& getTable() const { return table; }
    const juce::String& getIdColumn() const { return idColumn; }

    // Reads of one column of this row; 0, 0.0 or empty text for NULL or no row.
    int getIntColumn (const juce::String& column) const;
    float getFloatColumn (const juce::String& column) const;
    juce::String getStringColumn (const juce::String& column) const;

    // Writes of one column of this row; each announces (table, id, kind).
    void setIntColumn (const juce::String& column, int value, int kind);
    void setFloatColumn (const juce::String& column, float value, int kind);
    void setStringColumn (const juce::String& column, const juce::String& value, int kind);
    void setColumnNull (const juce::String& column, int kind);

protected:
    static HalvixDatabase& database() { return *HalvixDatabase::getInstance(); }

    void setId (int newId) { id = newId; }
    void announce (int kind = 1) const;

    // Column names reach SQL unquoted, so only the schema's own names are accepted.
    bool checkColumn (const juce::String& column) const;

    // The first column of the first row as an integer, or the fallback.
    static int queryInt (const juce::String& sql, int fallback = 0);
    // True when the query gives at least one row.
    static bool hasRows (const juce::String& sql);
    // The first column of every row as integers.
    static std::vector<int> queryIds (const juce::String& sql);
    // Moves the handle to the row whose id the first column of the first result row holds;
    // false (the handle unchanged) when there is no row.
    bool findFirst (const juce::String& sql);
    // One above the highest Number of this table's rows that meet the condition; 0 when there are none.
    int nextFreeNumber (const juce::String& condition) const;

private:
    CppSQLite3Query selectColumn (const juce::String& column) const;
    void update (const juce::String& column, const juce::String& valueSql, int kind);

    juce::String table;
    juce::String idColumn;
    int id = 0;
};

// Numbers in the "C" locale, whatever the user's locale: "%f" and "%g" forms.
juce::String formatFixedFloat (double value);
juce::String formatGeneralFloat (double value);
// The leading number of a text, as sscanf's "%d" / "%f" read it; false when there is none.
bool parseLeadingInt (const char* text, int& value);
// A typed number: its leading integer, 0 when it has none.
int leadingInt (const juce::String& text);
bool parseLeadingFloat (const char* text, float& value);

// Builds a list of row models from a list of ids.
template <typename Model>
std::vector<Model> makeModels (const std::vector<int>& ids)
{
    std::vector<Model> models;
    models.reserve (ids.size());
    for (int id : ids)
        models.emplace_back (id);
    return models;
}

// Moves row to position in list (counted in the old list, the row included) and
// writes SortOrder 0..n-1 into every row of the new order, each write announced.
// A position past the end leaves the row out of the rewrite.
template <typename Model>
void placeInSortOrder (const std::vector<Model>& list, const Model& row, int position)
{
    std::vector<Model> placed;
    for (size_t i = 0; i < list.size(); ++i)
    {
        if ((int) i == position)
            placed.push_back (row);
        if (list[i].getId() != row.getId())
            placed.push_back (list[i]);
    }
    if (position == (int) list.size())
        placed.push_back (row);
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i].setIntColumn ("SortOrder", (int) i, 1);
}
