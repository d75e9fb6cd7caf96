/*
    Text from outside bytes (show-file columns, packets, images, reply bodies,
    program arguments) made into a juce::String. The framework's UTF-8
    reading trusts its input and writes past its buffer on some malformed
    sequences, so bytes that are no valid UTF-8 are read one byte a character
    instead. Any thread.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <vector>

juce::String textFromOutsideBytes (const char* bytes, int length = -1);

// A whole reply or file body: a byte-order mark selects UTF-16 (either byte
// order) or is dropped before UTF-8; UTF-8 is read as textFromOutsideBytes.
juce::String textFromOutsideData (const void* data, size_t size);

// The same body's characters to its last byte, decoded as textFromOutsideData
// decodes them, for a reader that must see all of it: a NUL here is a
// character like any other, where a text ends at it.
std::vector<juce::juce_wchar> charactersFromOutsideData (const void* data, size_t size);

// The program's arguments as well-formed UTF-8, read as textFromOutsideBytes:
// the framework makes strings of them without checking.
std::vector<std::string> wellFormedArguments (int argc, const char* const* argv);

// XML from a show file (a stored setting) parsed by the framework, whose reader
// recurses once per level: text longer than maxOutsideXmlBytes, nested deeper
// than maxOutsideXmlDepth or carrying a DTD gives nullptr without parsing.
constexpr size_t maxOutsideXmlBytes = 1u << 20;
constexpr int maxOutsideXmlDepth = 64;
std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text);

// A short structured text from a show file (a window placement): the text, or
// an empty one when it is longer than maxLength bytes.
juce::String shortOutsideText (const juce::String& text, size_t maxLength);

// A stored text as a console line, a box or a window shows it: at most
// maxShownOutsideChars characters, a longer one cut and ended with "...".
// The framework lays out and draws a text in time that grows faster than its
// length, so a megabyte-long name would hold the windows for minutes.
constexpr int maxShownOutsideChars = 200;
juce::String shownOutsideText (const juce::String& text);

// An edit box filled with a stored text shows it as shownOutsideText does (the
// framework's editor lays out its whole text at once); its answer is the stored
// text whole while the shown one is left as it was, else what was typed.
class OutsideTextEdit
{
public:
    OutsideTextEdit() = default;
    explicit OutsideTextEdit (const juce::String& storedText)
        : stored (storedText), shown (shownOutsideText (storedText)) {}

    const juce::String& getShown() const { return shown; }
    juce::String answer (const juce::String& typed) const { return typed == shown ? stored : typed; }

private:
    juce::String stored, shown;
};
