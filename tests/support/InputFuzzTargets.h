/*
    The fuzz targets of the outside inputs, for the mutation driver in
    InputFuzz.h: surface packets, stored trigger texts, DMX output rows, the
    Gx2 show image, direct-control lists and show files opened through the
    real open sequence. Each checks what an accepted input must hold. Used by
    the tests (a couple of seconds each) and bench/InputFuzz (as long as asked).
    Message thread of a process without windows; the show-file target writes
    files in the given folder.
*/
#pragma once

#include "InputFuzz.h"
#include "core/OutsideText.h"

#include "database/HalvixDatabase.h"
#include "database/LookModel.h"
#include "database/ShowOpening.h"
#include "engine/DmxEngine.h"
#include "engine/outputs/DmxOutputRow.h"
#include "engine/outputs/Gx2ShowImageReader.h"
#include "engine/outputs/Gx2ShowRecorder.h"
#include "triggers/PendraPackets.h"
#include "triggers/TriggerText.h"

#include <cstring>
#include <memory>

namespace inputfuzz
{
inline FuzzBytes bytesOf (const char* text)
{
    return FuzzBytes (text, text + std::strlen (text));
}

inline juce::String textOf (const FuzzBytes& bytes)
{
    return textFromOutsideBytes (reinterpret_cast<const char*> (bytes.data()), (int) bytes.size());
}

inline FuzzBytes tagged (const char* tag, std::size_t size, uint8_t byte10 = 0, uint8_t byte11 = 0)
{
    FuzzBytes p (size, 0);
    std::memcpy (p.data(), tag, 4);
    if (size > 11) { p[10] = byte10; p[11] = byte11; }
    return p;
}
} // namespace inputfuzz

inline FuzzTarget surfacePacketTarget()
{
    using namespace inputfuzz;
    return { "surface-packets",
             { tagged ("BSPR", 28, 0, 7), tagged ("BSPR", 64, 0, 9), tagged ("PODD", 40), tagged ("PIDD", 41), tagged ("BSPP", 5) },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 const auto reply = PendraPackets::parseDiscoveryReply (p.data(), p.size());
                 const auto input = PendraPackets::parseSurfaceInput (p.data(), p.size());
                 if ((reply || input) && p.size() < PendraPackets::inputSize)
                     why = "accepted a packet shorter than 28 bytes";
                 if (reply && std::memcmp (p.data(), "BSPR", 4) != 0)
                     why = "accepted a discovery reply without its tag";
                 if (input && std::memcmp (p.data(), "PODD", 4) != 0)
                     why = "accepted a surface input without its tag";
                 return reply.has_value() || input.has_value();
             } };
}

inline FuzzTarget triggerTextTarget()
{
    using namespace inputfuzz;
    return { "trigger-texts",
             { bytesOf ("65,0"), bytesOf ("112,2"), bytesOf ("144,60,127"), bytesOf ("176,7,100"), bytesOf ("240,1,2,3,247"),
               bytesOf ("1,2,3,4"), bytesOf ("ctrl + shift + R"), bytesOf ("-1,99999999999,,"), bytesOf ("0") },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 const auto text = textOf (p);
                 KeyStroke key;
                 juce::MidiMessage midi;
                 PendraEvent event;
                 bool accepted = false;
                 accepted |= TriggerText::parseKey (text, key);
                 accepted |= TriggerText::parseKeyDescription (text, key);
                 accepted |= TriggerText::parsePendra (text, event);
                 (void) TriggerText::keyFromTriggerString (text);
                 (void) TriggerText::midiFromTriggerString (text);
                 if (TriggerText::parseMidi (text, midi))
                 {
                     accepted = true;
                     (void) TriggerText::describeMidi (midi);
                     juce::MidiMessage again;
                     if (! TriggerText::parseMidi (TriggerText::printMidi (midi), again))
                         why = "a printed MIDI message does not read back";
                 }
                 for (int source = 0; source <= 5; ++source)
                     (void) TriggerText::describeTrigger (source, text);
                 return accepted;
             } };
}

inline FuzzTarget dmxOutputRowTarget()
{
    using namespace inputfuzz;
    return { "dmx-output-rows",
             { bytesOf ("3|ARTNET|255|6454|255.255.255.255|0|0"), bytesOf ("7|STROBOX2|3|0|1"), bytesOf ("8|STROBOXGX2|1|12345|0"),
               bytesOf ("2|24.5"), bytesOf ("4|ARTNET|1|6454|127.0.0.1|15|32767") },
             64,
             [] (const FuzzBytes& p, std::string& why) {
                 const auto text = textOf (p);
                 float rate = 0;
                 (void) DmxOutputRow::parseRefreshRate (text, rate);
                 const auto row = DmxOutputRow::parse (text);
                 if (row.kind == DmxOutputRow::Kind::artNet && (row.port < 1 || row.port > 65535))
                     why = "accepted an Art-Net port outside 1 to 65535";
                 if (row.kind == DmxOutputRow::Kind::refused && row.refusal.isEmpty())
                     why = "refused a row without saying why";
                 return row.kind == DmxOutputRow::Kind::artNet || row.kind == DmxOutputRow::Kind::strobox
                        || row.kind == DmxOutputRow::Kind::stroboxGx2;
             } };
}

inline FuzzTarget gx2ShowImageTarget()
{
    FuzzBytes seed;
    {
        Gx2ShowRecorder recorder;
        recorder.prepare (4, 25.0);
        recorder.start();
        for (uint8_t i = 0; i < 4; ++i)
        {
            const uint8_t frame[] = { i, 0, (uint8_t) (2 * i), 200 };
            recorder.sendFrame (frame, 4);
        }
        const auto block = recorder.getImage();
        Gx2ShowHeader header;
        header.setChannelCount (4);
        header.setRecordCount ((uint32_t) ((block.getSize() - 256) / 10));
        header.updateCrc();
        seed.assign (header.data(), header.data() + 256);
        seed.insert (seed.end(), (const uint8_t*) block.getData() + 256, (const uint8_t*) block.getData() + block.getSize());
    }
    return { "gx2-show-image", { seed }, 300, [] (const FuzzBytes& p, std::string& why) {
                Gx2ShowImage image;
                juce::String error;
                const bool ok = readGx2ShowImage (p.data(), p.size(), image, error);
                if (! ok && error.isEmpty())
                    why = "refused an image without saying why";
                return ok;
            } };
}

inline FuzzTarget directControlTarget()
{
    using namespace inputfuzz;
    auto engine = std::make_shared<DmxEngine> (DmxEngine::StartMode::manualFrames);
    return { "direct-control-lists",
             { bytesOf ("1,2,3"), bytesOf (" 10, 512 ,0"), bytesOf ("4095,4096,99999999999"), bytesOf (",,,"), bytesOf ("7") },
             64,
             [engine] (const FuzzBytes& p, std::string&) {
                 const auto text = inputfuzz::textOf (p);
                 engine->setDirectControl (text, (float) (p.empty() ? 0 : p[0]) / 255.0f);
                 engine->runFrame();
                 engine->cancelDirectControl (text);
                 return text.containsOnly ("0123456789, ");
             } };
}

// Mutated show files, opened as the program opens them; a show that opens is read and closed.
inline FuzzTarget showFileTarget (const juce::File& folder)
{
    const auto seedFile = folder.getChildFile ("Seed.lsf");
    FuzzBytes seed;
    if (createShowDatabase (seedFile.getFullPathName()))
    {
        LookModel look;
        look.create ("Warm", "", false, -1);
        HalvixDatabase::getInstance()->close();
        juce::MemoryBlock block;
        seedFile.loadFileAsData (block);
        seed.assign ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
    }
    const auto path = folder.getChildFile ("Mutated.lsf").getFullPathName();
    return { "show-files", { seed }, 4096, [path] (const FuzzBytes& p, std::string& why) {
                juce::File (path).replaceWithData (p.data(), p.size());
                if (! openShowDatabase (path))
                {
                    if (HalvixDatabase::getInstance()->isOpen())
                        why = "a refused show stays open";
                    return false;
                }
                (void) LookModel::getCueLooks();
                HalvixDatabase::getInstance()->close();
                return true;
            } };
}
