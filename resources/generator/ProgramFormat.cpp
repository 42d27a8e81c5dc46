#include "ProgramFormat.h"

namespace progfmt
{
const char kFactoryHeader[]  = "Mopho  Data >";
const char kFactoryTrailer[] = "< Mopho  Data";
static_assert(sizeof(kFactoryHeader) == kMarkerLength + 1, "header is 13 characters");
static_assert(sizeof(kFactoryTrailer) == kMarkerLength + 1, "trailer is 13 characters");

namespace
{
// Largest values of the sound parameters and knob assignments, bytes 0-108.
const std::uint8_t kSoundMax[] = {
    120, 100, 103, 127, 1, 127,                 // oscillator 1, sub 1
    120, 100, 103, 127, 1, 127,                 // oscillator 2, sub 2
    1, 3, 5, 12, 5, 127, 127, 127,              // sync, glide mode, slop, bend, key mode, mix, noise, ext in
    164, 127, 127, 127, 1, 254, 127,            // filter
    127, 127, 127, 127, 127,                    // filter envelope
    127, 127, 127,                              // VCA level, env amount, velocity
    127, 127, 127, 127, 127,                    // amp envelope
    12,                                         // program volume
    166, 4, 127, 46, 1,                         // LFO 1
    166, 4, 127, 46, 1,                         // LFO 2
    166, 4, 127, 46, 1,                         // LFO 3
    166, 4, 127, 46, 1,                         // LFO 4
    46, 254, 127, 127, 127, 127, 127, 127, 1,   // envelope 3 and repeat
    22, 254, 46, 22, 254, 46, 22, 254, 46, 22, 254, 46,   // mod slots 1-4
    254, 46, 254, 46, 254, 46, 254, 46, 254, 46,           // wheel, pressure, breath, velocity, foot
    127, 127, 2,                                // push-it note, velocity, mode
    250, 12, 14, 1, 5, 1,                       // tempo, clock divide, arp mode, arp on, seq trigger, seq on
    46, 47, 46, 47,                             // sequencer track destinations
    199, 199, 199, 199                          // knob assignments
};
static_assert(sizeof(kSoundMax) == 109, "one entry per byte 0-108");
} // namespace

int maxValue(int index)
{
    if (index < 0)    return 0;
    if (index <= 108) return kSoundMax[index];
    if (index <= 110) return 199;   // reserved
    if (index <= 119) return 127;   // reserved, category
    if (index <= 135) return 127;   // sequencer track 1 (127 is a rest)
    if (index <= 183) return 126;   // sequencer tracks 2-4
    if (index <= 199) return 127;   // name characters
    return 0;
}

void writeName(Record& record, const std::string& name)
{
    for (int i = 0; i < kNameLength; ++i)
    {
        int code = i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[static_cast<size_t>(i)]) : 32;
        record[static_cast<size_t>(kNameOffset + i)] = static_cast<std::uint8_t>(code >= 20 && code <= 159 ? code : 32);
    }
}

std::string readName(const Record& record)
{
    std::string name;
    for (int i = 0; i < kNameLength; ++i)
        if (record[static_cast<size_t>(kNameOffset + i)] != 0)
            name += static_cast<char>(record[static_cast<size_t>(kNameOffset + i)]);
    return name;
}

Bytes packRecord(const Record& record)
{
    Bytes packed;
    packed.reserve(kPackedSize);
    for (int first = 0; first < kRecordSize; first += 7)
    {
        const int count = first + 7 <= kRecordSize ? 7 : kRecordSize - first;
        std::uint8_t flags = 0;
        for (int n = 0; n < count; ++n)
            if (record[static_cast<size_t>(first + n)] & 0x80)
                flags = static_cast<std::uint8_t>(flags | (1u << n));
        packed.push_back(flags);
        for (int n = 0; n < count; ++n)
            packed.push_back(static_cast<std::uint8_t>(record[static_cast<size_t>(first + n)] & 0x7f));
    }
    return packed;
}

bool unpackRecord(const Bytes& packed, Record& out)
{
    if (static_cast<int>(packed.size()) != kPackedSize)
        return false;
    Record record {};
    int pos = 0;
    for (int first = 0; first < kRecordSize; first += 7)
    {
        const int count = first + 7 <= kRecordSize ? 7 : kRecordSize - first;
        const std::uint8_t flags = packed[static_cast<size_t>(pos++)];
        for (int n = 0; n < count; ++n)
        {
            std::uint8_t value = packed[static_cast<size_t>(pos++)];
            if (flags & (1u << n))
                value = static_cast<std::uint8_t>(value | 0x80);
            record[static_cast<size_t>(first + n)] = value;
        }
    }
    out = record;
    return true;
}

Bytes makeEditBufferDump(const Record& record)
{
    Bytes dump { 0xF0, 0x01, 0x25, 0x03 };
    const Bytes packed = packRecord(record);
    dump.insert(dump.end(), packed.begin(), packed.end());
    dump.push_back(0xF7);
    return dump;
}

} // namespace progfmt
