/*
    A small patched rig for scripting tests: devices with plain, stepped, colour
    and position attributes that read and write a channel table the way the
    fixture proxies do (8-bit clamping, 16-bit positions, absent channels
    skipped, nothing without a layer), plus the one shared Python engine of the
    test process, running from a temporary copy of the program's Macros folder.
*/
#pragma once

#include "core/ConsoleLog.h"
#include "engine/scripting/PythonEngine.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace juce
{
// Shows a list of console lines in a failure message.
inline void PrintTo (const StringArray& lines, std::ostream* os)
{
    *os << "\n" << lines.joinIntoString ("\n").toStdString();
}
} // namespace juce

// The channel table behind all rig attributes. Levels and oscillators are kept apart, so starting
// an oscillator leaves the stored level of its channel unchanged.
class RigChannels
{
public:
    // The rig's stand-in for the target layer: only its address is used.
    DmxEngineLayer* layer() { return reinterpret_cast<DmxEngineLayer*> (this); }

    // True only for the address handed out by layer(). With a null or foreign layer, attributes
    // read zero or leave the output alone, and drop their writes. The const_cast is needed because
    // layer() is not const.
    bool writes (DmxEngineLayer* l) const { return l == const_cast<RigChannels*> (this)->layer(); }
    // A channel that was never written reads as 0; use has() to tell it from one that was set to
    // 0.
    int get (int channel) const { auto it = levels.find (channel); return it == levels.end() ? 0 : it->second; }
    bool has (int channel) const { return levels.count (channel) != 0; }
    // Clamps instead of wrapping: 300 is stored as 255 and -4 as 0.
    void set (int channel, int value) { levels[channel] = juce::jlimit (0, 255, value); }

    struct Osc
    {
        ScriptOscillator values;
        // Stays -1 for oscillators on a single 8-bit channel.
        int fineChannel = -1;
    };
    std::map<int, int> levels;
    std::map<int, Osc> oscillators;
};

// An attribute on one channel; the kind passed in decides whether scripts see it as plain or
// stepped, while reading and writing work the same way.
class RigChannel final : public ScriptAttribute
{
public:
    RigChannel (RigChannels& c, Kind k, juce::String n, AttributeCategory cat, int ch) : rig (c), kind (k), name (n), category (cat), channel (ch) {}
    Kind getKind() const override { return kind; }
    juce::String getName() const override { return name; }
    AttributeCategory getCategory() const override { return category; }
    int getValue (DmxEngineLayer* l) override { return rig.writes (l) ? rig.get (channel) : 0; }
    void setValue (DmxEngineLayer* l, int v) override { if (rig.writes (l)) rig.set (channel, v); }
    // Replaces the whole entry, so an earlier oscillator on this channel is lost and fineChannel
    // returns to -1.
    void oscChannel (DmxEngineLayer* l, const ScriptOscillator& o) override { if (rig.writes (l)) rig.oscillators[channel] = { o }; }

    // Held by reference, so the channel table must outlive the attribute.
    RigChannels& rig;
    Kind kind;
    juce::String name;
    AttributeCategory category;
    int channel;
};

class RigColour final : public ScriptAttribute
{
public:
    // channels: absolute channel per colour in the fixed colour order, -1 when absent.
    RigColour (RigChannels& c, std::array<int, numColours> ch) : rig (c), channels (ch) {}
    Kind getKind() const override { return Kind::colour; }
    // The first test that holds decides the name, and RGB is what remains when none does.
    juce::String getName() const override { return isCmy() ? "CMY" : isRgbaw() ? "RGBAW" : isRgbw() ? "RGBW" : isRgba() ? "RGBA" : "RGB"; }
    AttributeCategory getCategory() const override { return AttributeCategory::colour; }
    bool hasColourChannel (Colour c) const override { return channels[(size_t) c] >= 0; }
    // Without the right layer the caller's array is left untouched. Otherwise amber and white are
    // cleared first, so they read 0 when absent, while any other absent colour keeps what the
    // caller had in it.
    void getChannelValues (DmxEngineLayer* l, int (&v)[numColours]) override
    {
        if (! rig.writes (l))
            return;
        v[amber] = v[white] = 0;
        for (int c = 0; c < numColours; ++c)
            if (channels[(size_t) c] >= 0)
                v[c] = rig.get (channels[(size_t) c]);
    }
    void setChannelValues (DmxEngineLayer* l, const int (&v)[numColours]) override
    {
        if (rig.writes (l))
            for (int c = 0; c < numColours; ++c)
                if (channels[(size_t) c] >= 0)
                    rig.set (channels[(size_t) c], v[c]);
    }
    // An oscillator for a colour the fixture lacks is dropped, as its channel number would be -1.
    void oscColour (DmxEngineLayer* l, Colour c, const ScriptOscillator& o) override
    {
        if (rig.writes (l) && channels[(size_t) c] >= 0)
            rig.oscillators[channels[(size_t) c]] = { o };
    }

    RigChannels& rig;
    std::array<int, numColours> channels;
};

// Pan and tilt on 8-bit channels, or on coarse and fine pairs. hasFine() looks at panFine alone,
// so give both fine channels or neither.
class RigPosition final : public ScriptAttribute
{
public:
    RigPosition (RigChannels& c, int panCh, int tiltCh, int panFineCh = -1, int tiltFineCh = -1)
        : rig (c), pan (panCh), tilt (tiltCh), panFine (panFineCh), tiltFine (tiltFineCh) {}
    Kind getKind() const override { return Kind::position; }
    juce::String getName() const override { return "Position"; }
    AttributeCategory getCategory() const override { return AttributeCategory::position; }
    bool hasFine() const { return panFine >= 0; }
    void getPanTiltNormalised (DmxEngineLayer* l, float& p, float& t) override
    {
        p = t = 0.0f;
        if (! rig.writes (l))
            return;
        if (hasFine())
        {
            // Coarse is the high byte: coarse 128 with fine 0 gives 32768 / 65535, just above one
            // half.
            p = (float) (rig.get (pan) * 256 + rig.get (panFine)) / 65535.0f;
            t = (float) (rig.get (tilt) * 256 + rig.get (tiltFine)) / 65535.0f;
        }
        else
        {
            p = (float) rig.get (pan) / 255.0f;
            t = (float) rig.get (tilt) / 255.0f;
        }
    }
    void setPanTiltNormalised (DmxEngineLayer* l, float p, float t) override
    {
        if (! rig.writes (l))
            return;
        // The 8-bit path truncates and leaves clamping to the table: 0.5 gives 127.5, is stored as
        // 127 and reads back as about 0.498.
        if (! hasFine())
            return setPanTilt8 (l, (int) (p * 255), (int) (t * 255));
        // 0.5 becomes 32767, split into coarse 127 and fine 255. The clamp must come before the
        // split: -0.1 would give -6553, whose low byte would leave 103 on the fine channel instead
        // of 0.
        const int p16 = juce::jlimit (0, 65535, (int) (p * 65535)), t16 = juce::jlimit (0, 65535, (int) (t * 65535));
        rig.set (pan, p16 >> 8); rig.set (panFine, p16 & 255);
        rig.set (tilt, t16 >> 8); rig.set (tiltFine, t16 & 255);
    }
    // Writes the coarse channels only; fine channels keep their earlier levels.
    void setPanTilt8 (DmxEngineLayer* l, int p, int t) override
    {
        if (rig.writes (l)) { rig.set (pan, p); rig.set (tilt, t); }
    }
    // Passes the fine channel along with the coarse one; it is -1 on an 8-bit fixture.
    void oscPan (DmxEngineLayer* l, const ScriptOscillator& o) override { if (rig.writes (l)) rig.oscillators[pan] = { o, panFine }; }
    void oscTilt (DmxEngineLayer* l, const ScriptOscillator& o) override { if (rig.writes (l)) rig.oscillators[tilt] = { o, tiltFine }; }

    RigChannels& rig;
    int pan, tilt, panFine, tiltFine;
};

// A device that owns its attributes and is filled through add().
class RigDevice final : public ScriptDevice
{
public:
    explicit RigDevice (int number) : deviceNumber (number) {}
    int getDeviceNumber() const override { return deviceNumber; }
    // The pointers are borrowed and stay valid only as long as the device lives.
    std::vector<ScriptAttribute*> getAttributes() const override
    {
        std::vector<ScriptAttribute*> list;
        for (auto& a : attributes)
            list.push_back (a.get());
        return list;
    }
    // Builds the attribute in place and returns the device, so calls can be chained, as in
    // add<RigPosition> (channels, 1, 2).
    template <typename A, typename... Args>
    RigDevice& add (Args&&... args)
    {
        attributes.push_back (std::make_unique<A> (std::forward<Args> (args)...));
        return *this;
    }

    int deviceNumber;
    // Reported through RigSource::hasDimmer() and independent of the attributes, so a test can set
    // the two to disagree.
    bool dimmerInLibrary = false;
    std::vector<std::unique_ptr<ScriptAttribute>> attributes;
};

class RigSource final : public ScriptDeviceSource
{
public:
    // An unknown group gives an empty list, and the lookup also adds that empty group to the map.
    std::vector<int> getGroupDeviceNumbers (int groupId) override { return groups[groupId]; }
    ScriptDevice* findDevice (int number) override
    {
        auto it = devices.find (number);
        return it == devices.end() ? nullptr : it->second.get();
    }
    bool hasDimmer (int number) override
    {
        auto it = devices.find (number);
        return it != devices.end() && it->second->dimmerInLibrary;
    }
    // Adding a number again destroys the earlier device, and with it all pointers obtained from
    // findDevice(). The returned reference survives further additions, because the map holds the
    // device by pointer.
    RigDevice& addDevice (int number)
    {
        auto& d = devices[number];
        d = std::make_unique<RigDevice> (number);
        return *d;
    }

    std::map<int, std::vector<int>> groups;
    std::map<int, std::unique_ptr<RigDevice>> devices;
};

// Every console line of the test process, in order.
class ConsoleRecorder final : public ConsoleTextSink
{
public:
    void appendConsoleText (const juce::String& line) override
    {
        // The same lock guards appending and reading, so a reader never sees a half-added line.
        const ScopedRankedLock sl (getConsoleLock());
        // No line break is added here; lines() splits wherever the incoming text has one.
        text += line;
    }
    juce::StringArray lines()
    {
        const ScopedRankedLock sl (getConsoleLock());
        // Trimming keeps the final line break from counting as an extra line, which would shift
        // marks.
        return juce::StringArray::fromLines (text.trimEnd());
    }
    // Matches a complete line, not a part of one.
    bool contains (const juce::String& line) { return lines().contains (line); }
    int mark() { return lines().size(); }
    // A mark is a line count: with mark 3 and five lines now, the last two are returned.
    juce::StringArray linesSince (int mark)
    {
        auto all = lines();
        all.removeRange (0, mark);
        return all;
    }

private:
    juce::String text;
};

// The test process's one engine, over a temporary copy of the program's Macros
// folder whose start-up script is replaced by one the tests can see run.
class ScriptingTest : public ::testing::Test
{
public:
    static void SetUpTestSuite();
    static PythonEngine& engine() { return *PythonEngine::getInstance(); }
    static juce::File macros() { return programFolder().getChildFile ("Macros"); }
    static juce::File programFolder();
    static ConsoleRecorder& console();

    // Writes a script below Macros/Test and returns its name ("/Test/<file>").
    static juce::String writeScript (const juce::String& file, const juce::String& source);
    // Writes and queries a script for a group; returns the console lines it logged.
    juce::StringArray query (const juce::String& file, const juce::String& source, int groupId = 0);
    // Takes no script name, only parameter values, a group and a filter; returns the lines logged
    // during the call.
    juce::StringArray run (std::vector<juce::String> values = {}, int groupId = 0, std::vector<int> filter = {});

    void SetUp() override;
    void TearDown() override;

    // Declared before source so that it is destroyed after it: the attributes in source refer to
    // this table.
    RigChannels channels;
    RigSource source;
};
