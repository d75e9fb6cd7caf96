/*
 * Turns reads and writes of single columns into SQL statements for the row the handle names, and
 * holds the number formatting and parsing they share. The typed getters go through one SELECT and
 * the typed setters through one UPDATE; both have the column name checked first, because names and
 * values are joined into the SQL as text. Each setter must therefore pass a finished SQL literal:
 * a plain number, a quoted and escaped text, or NULL.
 */
#include "database/DbModel.h"
#include "core/OutsideText.h"

#include "core/ConsoleLog.h"
#include "database/ShowSchema.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>

DbModel::DbModel (const juce::String& t, const juce::String& idCol, int rowId)
    : table (t), idColumn (idCol), id (rowId)
{
}

bool DbModel::checkColumn (const juce::String& column) const
{
    // The id column is checked as well, since it goes unquoted into the WHERE clause of the same
    // statement.
    if (ShowSchema::isKnownColumn (table, column) && ShowSchema::isKnownColumn (table, idColumn))
        return true;
    jassertfalse;
    // The column goes in last, so a "$2" inside a refused name is not replaced.
    logToConsole (juce::translate ("Refused unknown column '$1' of table '$2'").replace ("$2", table).replace ("$1", column));
    return false;
}

CppSQLite3Query DbModel::selectColumn (const juce::String& column) const
{
    if (! checkColumn (column))
        return {};
    return database().execQuery ("SELECT " + column + " FROM " + table + " WHERE " + idColumn + " = "
                                 + juce::String (id));
}

int DbModel::getIntColumn (const juce::String& column) const
{
    auto q = selectColumn (column);
    return q.eof() ? 0 : q.getIntField (0, 0);
}

float DbModel::getFloatColumn (const juce::String& column) const
{
    auto q = selectColumn (column);
    return q.eof() ? 0.0f : (float) q.getFloatField (0, 0.0);
}

juce::String DbModel::getStringColumn (const juce::String& column) const
{
    auto q = selectColumn (column);
    return q.eof() ? juce::String() : textFromOutsideBytes (q.getStringField (0, ""));
}

void DbModel::update (const juce::String& column, const juce::String& valueSql, int kind)
{
    if (! checkColumn (column))
        return;
    database().execQuery ("UPDATE " + table + " SET " + column + "=" + valueSql + " WHERE " + idColumn + "="
                          + juce::String (id));
    // Sent after the write, so observers that read the row again find the new value. It does not
    // depend on whether a row matched the id.
    announce (kind);
}

void DbModel::setIntColumn (const juce::String& column, int value, int kind)
{
    update (column, juce::String (value), kind);
}

void DbModel::setFloatColumn (const juce::String& column, float value, int kind)
{
    // The value stands bare in the SQL, so it needs a decimal point in every locale. Six decimals
    // are kept: 0.0000001 is stored as 0.000000.
    update (column, formatFixedFloat (value), kind);
}

void DbModel::setStringColumn (const juce::String& column, const juce::String& value, int kind)
{
    update (column, "'" + escapedForSql (value) + "'", kind);
}

void DbModel::setColumnNull (const juce::String& column, int kind)
{
    update (column, "NULL", kind);
}

void DbModel::announce (int kind) const
{
    database().notify (table.toRawUTF8(), id, kind);
}

int DbModel::queryInt (const juce::String& sql, int fallback)
{
    auto q = database().execQuery (sql);
    if (q.eof())
        return fallback;
    return q.getIntField (0, fallback);
}

bool DbModel::hasRows (const juce::String& sql)
{
    return ! database().execQuery (sql).eof();
}

std::vector<int> DbModel::queryIds (const juce::String& sql)
{
    std::vector<int> ids;
    for (auto q = database().execQuery (sql); ! q.eof(); q.nextRow())
        ids.push_back (q.getIntField (0, 0));
    return ids;
}

bool DbModel::findFirst (const juce::String& sql)
{
    auto q = database().execQuery (sql);
    if (q.eof())
        return false;
    setId (q.getIntField (0, 0));
    return true;
}

int DbModel::nextFreeNumber (const juce::String& condition) const
{
    // MAX over no rows is NULL, and NULL + 1 stays NULL, which reads as the fallback 0. A highest
    // number of 7 gives 8; one of -5 gives -4, raised to 0.
    return juce::jmax (0, queryInt ("SELECT MAX(Number) + 1 FROM " + table + " WHERE " + condition));
}

namespace
{
juce::String formatFloat (double value, std::chars_format format, int precision)
{
    char buffer[64];
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

const char* skipSpace (const char* text)
{
    // The cast matters: isspace is undefined for the negative values a signed char gives for
    // non-ASCII bytes.
    while (*text != 0 && std::isspace ((unsigned char) *text))
        ++text;
    return text;
}
} // namespace

juce::String formatFixedFloat (double value)
{
    return formatFloat (value, std::chars_format::fixed, 6);
}

juce::String formatGeneralFloat (double value)
{
    // Six significant digits: 0.5 gives "0.5" where the fixed form gives "0.500000", and 1234567
    // gives "1.23457e+06".
    return formatFloat (value, std::chars_format::general, 6);
}

bool parseLeadingInt (const char* text, int& value)
{
    text = skipSpace (text);
    char* end = nullptr;
    const long parsed = std::strtol (text, &end, 10);
    if (end == text)
        return false;
    // long can be wider than int, so 3000000000 becomes INT_MAX instead of wrapping. Text after
    // the digits is ignored: "12abc" gives 12.
    value = (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, parsed);
    return true;
}

int leadingInt (const juce::String& text)
{
    int value = 0;
    return parseLeadingInt (text.toRawUTF8(), value) ? value : 0;
}

bool parseLeadingFloat (const char* text, float& value)
{
    text = skipSpace (text);
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped beforehand.
    if (*text == '+')
        ++text;
    const char* end = text + std::strlen (text);
    double parsed = 0.0;
    auto result = std::from_chars (text, end, parsed, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    value = (float) parsed;
    return true;
}
