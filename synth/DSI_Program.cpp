/*
 * Converts one program between its forms: a raw record, 7-bit packed groups, edit buffer dumps and
 * program dumps. setImage and unpackData fill the held record through unpackRecord, while
 * makeEditBufferDump goes the other way through copyRecord, packRecord and writeEditBufferDump
 * into the held dump. Name bytes are read and written in place in the record, and getName
 * refreshes the cached name from them. collectProgramDumps reuses the same data array to hold
 * whole dumps found in a byte stream, so it replaces any record held before.
 */
#include "synth/DSI_Program.h"
#include "synth/EmbeddedPrograms.h"

using namespace juce;

DSI_Program::DSI_Program()
{
    loadDefaultProgram();
    // setName overwrites the default program's name bytes, cutting or padding the name with spaces
    // to nameLength.
    setName ("Untitled ");
}

DSI_Program::~DSI_Program() = default;

void DSI_Program::loadDefaultProgram()
{
    setImage (EmbeddedPrograms::defaultProgramDump());
}

bool DSI_Program::setImage (const ByteArray& image)
{
    switch (image.size())
    {
        case ProgramLayout::recordSize:
            data = image;
            break;

        case ProgramLayout::editBufferDumpSize:
        case ProgramLayout::programDumpSize:
        {
            // The packed record follows the header: 4 bytes in an edit buffer dump, as
            // writeEditBufferDump writes them, and 6 in a program dump.
            const int offset = image.size() == ProgramLayout::editBufferDumpSize ? 4 : 6;
            data.resize (ProgramLayout::recordSize);
            unpackRecord (image.begin() + offset, data.getRawDataPointer());
            break;
        }

        default:
            return false;
    }

    // Refreshes the cached name from the new record; the returned value is not used here.
    getName();
    return true;
}

void DSI_Program::unpackData (const ByteArray& packed)
{
    // Any other size leaves the held record unchanged.
    if (packed.size() != ProgramLayout::packedSize)
        return;

    data.resize (ProgramLayout::recordSize);
    unpackRecord (packed.begin(), data.getRawDataPointer());
}

ByteArray DSI_Program::makeEditBufferDump (const ByteArray& record)
{
    uint8 raw[ProgramLayout::recordSize];
    copyRecord (record, raw);

    dump.resize (ProgramLayout::editBufferDumpSize);
    writeEditBufferDump (raw, dump.getRawDataPointer());
    return dump;
}

void DSI_Program::setData (const ByteArray& record)
{
    data.clearQuick();
    // At most recordSize bytes are kept; a shorter record stays short, and the getters read only
    // what is there.
    data.addArray (record, 0, jmin (record.size(), ProgramLayout::recordSize));
}

void DSI_Program::setDataBlock (const MemoryBlock& block)
{
    if (block.getSize() != (size_t) ProgramLayout::recordSize)
        return;

    data.clearQuick();
    data.addArray (static_cast<const uint8*> (block.getData()), ProgramLayout::recordSize);
}

MemoryBlock DSI_Program::getDataBlock() const
{
    MemoryBlock block ((size_t) ProgramLayout::recordSize, true);
    auto* out = static_cast<uint8*> (block.getData());
    // Bytes past a short record stay 0 from the zeroed block.
    for (int i = 0; i < jmin (data.size(), ProgramLayout::recordSize); ++i)
        out[i] = data.getUnchecked (i);
    return block;
}

String DSI_Program::getName()
{
    uint8 raw[ProgramLayout::recordSize] = {};
    // Only the name bytes are copied; bytes before nameStart stay 0 and readName never reads them.
    for (int i = ProgramLayout::nameStart; i < jmin (data.size(), ProgramLayout::recordSize); ++i)
        raw[i] = data.getUnchecked (i);

    name = readName (raw);
    return name;
}

void DSI_Program::setName (const String& newName)
{
    name = fitName (newName);

    if (data.size() < ProgramLayout::recordSize)
        data.insertMultiple (data.size(), 0, ProgramLayout::recordSize - data.size());

    writeName (data.getRawDataPointer(), name);
}

int DSI_Program::charCode (const String& character)
{
    const auto code = (int) character[0];
    // Codes outside 20-159 become 32, a space; an empty string gives code 0 and so also 32.
    return code >= 20 && code <= 159 ? code : 32;
}

int DSI_Program::getCategory() const
{
    return data.size() > ProgramLayout::categoryByte ? data.getUnchecked (ProgramLayout::categoryByte) : 0;
}

int DSI_Program::collectProgramDumps (const ByteArray& bytes)
{
    data.clearQuick();
    dumpCount = 0;

    const int size = bytes.size();
    int i = 0;

    // A window of programDumpSize bytes is taken whole only when it starts with F0 and ends with
    // F7, and the scan then jumps past it; otherwise it slides on by one byte. A tail shorter than
    // one dump is ignored, so three dumps back to back give 3 and hold three dumps' bytes.
    while (i + ProgramLayout::programDumpSize <= size)
    {
        if (bytes.getUnchecked (i) == 0xf0 && bytes.getUnchecked (i + ProgramLayout::programDumpSize - 1) == 0xf7)
        {
            data.addArray (bytes.begin() + i, ProgramLayout::programDumpSize);
            ++dumpCount;
            i += ProgramLayout::programDumpSize;
        }
        else
        {
            ++i;
        }
    }

    return dumpCount;
}

//==============================================================================
void DSI_Program::packRecord (const uint8* record, uint8* packed) noexcept
{
    int out = 0;

    // Each group of up to 7 bytes becomes a flag byte holding their top bits, bit n for byte n,
    // followed by their low 7 bits. A group starting 0x85 sets flag bit 0 and stores 0x05. The
    // last group is shorter when recordSize isn't a multiple of 7.
    for (int start = 0; start < ProgramLayout::recordSize; start += 7)
    {
        const int groupSize = jmin (7, ProgramLayout::recordSize - start);
        uint8 flags = 0;

        for (int n = 0; n < groupSize; ++n)
            if ((record[start + n] & 0x80) != 0)
                flags = (uint8) (flags | (1 << n));

        packed[out++] = flags;

        for (int n = 0; n < groupSize; ++n)
            packed[out++] = (uint8) (record[start + n] & 0x7f);
    }

    jassert (out == ProgramLayout::packedSize);
}

void DSI_Program::unpackRecord (const uint8* packed, uint8* record) noexcept
{
    int in = 0;

    for (int start = 0; start < ProgramLayout::recordSize; start += 7)
    {
        const int groupSize = jmin (7, ProgramLayout::recordSize - start);
        const uint8 flags = packed[in++];

        for (int n = 0; n < groupSize; ++n)
            record[start + n] = (uint8) ((packed[in++] & 0x7f) | (((flags >> n) & 1) << 7));
    }
}

void DSI_Program::writeEditBufferDump (const uint8* record, uint8* dumpOut) noexcept
{
    dumpOut[0] = 0xf0;
    dumpOut[1] = 0x01;
    dumpOut[2] = 0x25;
    dumpOut[3] = 0x03;
    packRecord (record, dumpOut + 4);
    dumpOut[ProgramLayout::editBufferDumpSize - 1] = 0xf7;
}

void DSI_Program::copyRecord (const ByteArray& source, uint8* record) noexcept
{
    const int count = jmin (source.size(), ProgramLayout::recordSize);

    if (count > 0)
        std::memcpy (record, source.begin(), (size_t) count);

    // Bytes past the source's end become 0.
    std::fill (record + count, record + ProgramLayout::recordSize, (uint8) 0);
}

String DSI_Program::fitName (const String& text)
{
    return text.substring (0, ProgramLayout::nameLength).paddedRight (' ', ProgramLayout::nameLength);
}

void DSI_Program::writeName (uint8* record, const String& text)
{
    const auto fitted = fitName (text);

    for (int i = 0; i < ProgramLayout::nameLength; ++i)
        record[ProgramLayout::nameStart + i] = (uint8) charCode (String::charToString (fitted[i]));
}

String DSI_Program::readName (const uint8* record)
{
    String result;

    for (int i = 0; i < ProgramLayout::nameLength; ++i)
        if (const auto code = record[ProgramLayout::nameStart + i]; code != 0)
            result += String::charToString ((juce_wchar) code);

    return result;
}
