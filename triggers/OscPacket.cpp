/*
 * Checks a whole datagram before any of its messages is let out. parse hands it to parseElement,
 * which picks parseMessage or parseBundle by the first byte, and parseBundle calls parseElement
 * again for each element it holds. All of them append to one vector, in packet order. Each step
 * returns nullptr on success or a constant text naming the reason, which travels up unchanged. One
 * bad element refuses the whole packet.
 */
#include "triggers/OscPacket.h"

#include <cmath>
#include <cstring>

namespace
{
// The eighth byte is the string's NUL, so one memcmp checks text and terminator together.
constexpr uint8_t bundleTag[8] = { '#', 'b', 'u', 'n', 'd', 'l', 'e', 0 };

// Characters the framework's address pattern accepts: printable ASCII but space and "#".
bool isAddressChar (uint8_t c) { return c > ' ' && c <= '~' && c != '#'; }
// The comma is allowed because the tag string is read with its leading ","; parseMessage refuses a
// second one.
bool isTypeTagChar (uint8_t c) { return c == ',' || c == 'f' || c == 'i'; }

// Reads one span of the packet; every read checks the bytes left first.
class Reader
{
public:
    // Only views the bytes, which must outlive the reader.
    Reader (const uint8_t* d, std::size_t n) : data (d), end (n) {}

    // pos never passes end, so this unsigned subtraction cannot wrap.
    std::size_t left() const { return end - pos; }
    // May be read from only while bytes are left.
    const uint8_t* here() const { return data + pos; }
    bool atEnd() const { return pos == end; }

    // An OSC string: the allowed characters, a NUL and NULs up to a multiple of four.
    const char* readString (std::string& out, bool (*allowed) (uint8_t), const char* badCharacter)
    {
        std::size_t n = 0;
        while (pos + n < end && data[pos + n] != 0)
        {
            if (! allowed (data[pos + n]))
                return badCharacter;
            ++n;
        }
        if (pos + n == end)
            return "a string without its terminating NUL";

        // Rounds up with room for at least one NUL: 3 characters take 4 bytes, 4 characters take
        // 8.
        const std::size_t padded = (n + 4) & ~(std::size_t) 3;
        if (padded > left())
            return "a string whose padding runs past the end";
        for (std::size_t k = n; k < padded; ++k)
            if (data[pos + k] != 0)
                return "a string padded with bytes other than NUL";

        // Reached only after all checks, so a refused string leaves both out and pos untouched.
        out.assign ((const char*) data + pos, n);
        pos += padded;
        return nullptr;
    }

    bool readInt32 (int32_t& out)
    {
        if (left() < 4)
            return false;
        // OSC numbers are big-endian. Unsigned shifts avoid overflow into the sign bit, and
        // copying the bits keeps negatives: FF FF FF FF gives -1.
        const uint32_t v = ((uint32_t) data[pos] << 24) | ((uint32_t) data[pos + 1] << 16)
                         | ((uint32_t) data[pos + 2] << 8) | (uint32_t) data[pos + 3];
        std::memcpy (&out, &v, 4);
        pos += 4;
        return true;
    }

    bool skip (std::size_t n)
    {
        if (left() < n)
            return false;
        pos += n;
        return true;
    }

private:
    const uint8_t* data;
    std::size_t end;
    std::size_t pos = 0;
};

// Declared ahead because bundles and elements call each other.
const char* parseElement (const uint8_t* data, std::size_t size, int depth, std::vector<OscPacket::Message>& out);

const char* parseMessage (Reader& r, std::vector<OscPacket::Message>& out)
{
    OscPacket::Message m;
    // The element starts with "/", so the address does.
    if (auto* why = r.readString (m.address, isAddressChar, "an address character that is not printable ASCII"))
        return why;

    // The type tag string: "," then one tag per argument, padded as a whole.
    if (r.atEnd() || *r.here() != ',')
        return "no type tags after the address";
    std::string tags;
    if (auto* why = r.readString (tags, isTypeTagChar, "type tags other than float32 and int32"))
        return why;
    // The search starts after the leading comma, which readString let through.
    if (tags.find (',', 1) != std::string::npos)
        return "type tags other than float32 and int32";

    // A lone "," is valid and gives a message without arguments.
    for (char t : tags.substr (1))
    {
        OscPacket::Argument a;
        a.type = t;
        int32_t raw = 0;
        if (! r.readInt32 (raw))
            return "an argument cut short";
        if (t == 'f')
        {
            // raw is already in host byte order, so its bits are the float's: 0x3F800000 becomes
            // 1.0.
            std::memcpy (&a.f, &raw, 4);
            if (! std::isfinite (a.f))
                return "a float that is not finite";
        }
        else
        {
            a.i = raw;
        }
        m.arguments.push_back (a);
    }

    // Each tag takes four bytes, so the tags must account for the rest of the element exactly.
    if (! r.atEnd())
        return "bytes after the last argument";

    out.push_back (std::move (m));
    return nullptr;
}

const char* parseBundle (Reader& r, int depth, std::vector<OscPacket::Message>& out)
{
    // The outermost bundle has depth 1. The limit also bounds the recursion, and with it the stack
    // a packet can use.
    if (depth > OscPacket::maxBundleDepth)
        return "bundles nested too deep";
    // 8 bytes of header and 8 of time tag. A bundle of just these 16 bytes is valid and yields no
    // messages.
    if (r.left() < 16 || std::memcmp (r.here(), bundleTag, 8) != 0)
        return "a bundle without its header and time tag";
    r.skip (16); // "#bundle", then the time tag: elements are handled at once

    while (! r.atEnd())
    {
        int32_t elementSize = 0;
        if (! r.readInt32 (elementSize))
            return "a bundle element size cut short";
        // Negative sizes are refused before the cast, which would turn them into huge unsigned
        // ones.
        if (elementSize <= 0 || elementSize % 4 != 0 || (std::size_t) elementSize > r.left())
            return "a bundle element size outside the bundle";
        // The element gets its own reader over exactly its bytes, so it cannot read into its
        // neighbour. This reader has not moved meanwhile, hence the skip afterwards.
        if (auto* why = parseElement (r.here(), (std::size_t) elementSize, depth, out))
            return why;
        r.skip ((std::size_t) elementSize);
    }
    return nullptr;
}

const char* parseElement (const uint8_t* data, std::size_t size, int depth, std::vector<OscPacket::Message>& out)
{
    // Also makes sure that data[0] exists before it is looked at below.
    if (size < 4 || size % 4 != 0)
        return "a size that is not a positive multiple of four";

    Reader r (data, size);
    if (data[0] == '#')
        return parseBundle (r, depth + 1, out);
    if (data[0] == '/')
        return parseMessage (r, out);
    return "neither a message nor a bundle";
}
} // namespace

OscPacket::Result OscPacket::parse (const uint8_t* data, std::size_t size)
{
    Result result;
    if (data == nullptr || size > maxPacketSize)
        result.refusal = "no packet, or one larger than a datagram";
    else
        result.refusal = parseElement (data, size, 0, result.messages);

    // Messages ahead of the bad element were already appended, so they have to go.
    if (! result.ok())
        result.messages.clear();
    return result;
}

juce::OSCMessage OscPacket::Message::toOscMessage() const
{
    // CharPointer_ASCII needs 7-bit text, which isAddressChar ensured for addresses that came
    // through parse.
    juce::OSCMessage m { juce::OSCAddressPattern (juce::String (juce::CharPointer_ASCII (address.c_str()))) };
    for (const auto& a : arguments)
    {
        if (a.type == 'f')
            m.addFloat32 (a.f);
        else
            m.addInt32 (a.i);
    }
    return m;
}
