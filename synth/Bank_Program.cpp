#include "synth/Bank_Program.h"
#include "synth/DSI_Program.h"
#include "synth/EmbeddedPrograms.h"

using namespace juce;

namespace
{
    constexpr int dataImageHeaderSize = 14; // "*Mopho  Data >" of the bank data file
}

Bank_Program::Bank_Program (const String& name)
    : bankName (name)
{
    setName (name);
}

Bank_Program::~Bank_Program() = default;

void Bank_Program::replaceBank (const uint8* source, int available) noexcept
{
    const int count = jlimit (0, ProgramLayout::bankSize, available);

    if (count > 0)
        std::memcpy (bank.data(), source, (size_t) count);

    std::fill (bank.begin() + count, bank.end(), (uint8) 0);
}

void Bank_Program::initialise()
{
    DSI_Program program;
    const auto& record = program.getData();
    setCurrentBytes (record.begin(), record.size());

    for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        std::memcpy (bank.data() + slot * ProgramLayout::recordSize, current.data(), (size_t) ProgramLayout::recordSize);
}

void Bank_Program::loadFactoryBank (int bankNumber)
{
    if (bankNumber < 0 || bankNumber >= ProgramLayout::numSynthBanks)
        return;

    const int offset = ProgramLayout::factoryHeaderSize + bankNumber * ProgramLayout::bankSize;
    replaceBank (EmbeddedPrograms::factoryImage() + offset,
                 EmbeddedPrograms::factoryImageSize() - offset);
}

int Bank_Program::dataImageBytes (int bankNumber, const MemoryBlock& image, const uint8*& start) noexcept
{
    const int offset = dataImageHeaderSize + bankNumber * ProgramLayout::bankSize;
    const int available = jlimit (0, ProgramLayout::bankSize, (int) image.getSize() - offset);
    start = available > 0 ? static_cast<const uint8*> (image.getData()) + offset : nullptr;
    return available;
}

void Bank_Program::loadFromDataImage (int bankNumber, const MemoryBlock& image)
{
    if (bankNumber < 0 || bankNumber >= ProgramLayout::numSynthBanks)
        return;

    const uint8* start = nullptr;
    const int available = dataImageBytes (bankNumber, image, start);
    replaceBank (start, available);
}

void Bank_Program::overlayDataImage (int bankNumber, const MemoryBlock& image)
{
    if (bankNumber < 0 || bankNumber >= ProgramLayout::numSynthBanks)
        return;

    // Only the bytes the image holds change; the rest of the bank stays as it is.
    const uint8* start = nullptr;

    if (const int available = dataImageBytes (bankNumber, image, start); available > 0)
        std::memcpy (bank.data(), start, (size_t) available);
}

ByteArray Bank_Program::getProgram (int slot) const
{
    if (! isValidSlot (slot))
        return {};

    return ByteArray (slotData (slot), ProgramLayout::recordSize);
}

MemoryBlock Bank_Program::getProgramBlock (int slot) const
{
    MemoryBlock block ((size_t) ProgramLayout::recordSize, true);

    if (isValidSlot (slot))
        block.copyFrom (slotData (slot), 0, (size_t) ProgramLayout::recordSize);

    return block;
}

void Bank_Program::setProgramBytes (int slot, const uint8* bytes, int size) noexcept
{
    if (! isValidSlot (slot) || bytes == nullptr)
        return;

    const int count = jlimit (0, ProgramLayout::recordSize, size);
    std::memcpy (bank.data() + slot * ProgramLayout::recordSize, bytes, (size_t) count);
}

void Bank_Program::setProgram (int slot, const ByteArray& data)
{
    setProgramBytes (slot, data.begin(), data.size());
}

void Bank_Program::setProgramBlock (int slot, const MemoryBlock& block)
{
    setProgramBytes (slot, static_cast<const uint8*> (block.getData()), (int) block.getSize());
}

void Bank_Program::setProgramAndCurrent (int slot, const ByteArray& data)
{
    setProgram (slot, data);
    setCurrent (data);
}

void Bank_Program::setCurrentBytes (const uint8* bytes, int size) noexcept
{
    const int count = bytes != nullptr ? jlimit (0, ProgramLayout::recordSize, size) : 0;

    if (count > 0)
        std::memcpy (current.data(), bytes, (size_t) count);

    std::fill (current.begin() + count, current.end(), (uint8) 0);
}

void Bank_Program::setCurrent (const ByteArray& data)
{
    setCurrentBytes (data.begin(), data.size());
}

ByteArray Bank_Program::getCurrentData() const
{
    return ByteArray (current.data(), ProgramLayout::recordSize);
}

MemoryBlock Bank_Program::getCurrentBlock() const
{
    return MemoryBlock (current.data(), (size_t) ProgramLayout::recordSize);
}

MemoryBlock Bank_Program::storeCurrentInto (int slot)
{
    const MemoryBlock copy = getCurrentBlock();
    setProgramBytes (slot, current.data(), ProgramLayout::recordSize);
    return copy;
}

String Bank_Program::getProgramName (int slot) const
{
    if (! isValidSlot (slot))
        return {};

    return DSI_Program::readName (slotData (slot));
}

void Bank_Program::setProgramName (int slot, const String& text)
{
    if (isValidSlot (slot))
        DSI_Program::writeName (bank.data() + slot * ProgramLayout::recordSize, text);
}

String Bank_Program::getCurrentName() const
{
    return DSI_Program::readName (current.data());
}

void Bank_Program::setCurrentName (const String& text)
{
    DSI_Program::writeName (current.data(), text);
}

int Bank_Program::getCategory (int slot) const
{
    return getByte (slot, ProgramLayout::categoryByte);
}

void Bank_Program::setCategory (int slot, int category)
{
    if (isValidSlot (slot))
        bank[(size_t) (slot * ProgramLayout::recordSize + ProgramLayout::categoryByte)] = (uint8) category;
}

int Bank_Program::getCurrentCategory() const
{
    return current[ProgramLayout::categoryByte];
}

ByteArray Bank_Program::makeEditBufferDump (int slot) const
{
    uint8 record[ProgramLayout::recordSize] = {};

    if (isValidSlot (slot))
        std::memcpy (record, slotData (slot), (size_t) ProgramLayout::recordSize);

    ByteArray dump;
    dump.resize (ProgramLayout::editBufferDumpSize);
    DSI_Program::writeEditBufferDump (record, dump.getRawDataPointer());
    return dump;
}

void Bank_Program::loadSysexImage (const ByteArray& image)
{
    // Piece i goes to slot i whatever bank and program it names; a full image
    // of 128 dumps therefore replaces the whole bank, fewer replace their slots.
    const int pieces = jmin (image.size() / ProgramLayout::programDumpSize, ProgramLayout::numSlots);
    uint8 record[ProgramLayout::recordSize];

    for (int i = 0; i < pieces; ++i)
    {
        const auto* piece = image.begin() + i * ProgramLayout::programDumpSize;
        DSI_Program::unpackRecord (piece + 6, record);
        setProgramBytes (i, record, ProgramLayout::recordSize);
    }
}

int Bank_Program::getCurrentByte (int index) const noexcept
{
    return isPositiveAndBelow (index, ProgramLayout::recordSize) ? current[(size_t) index] : 0;
}

void Bank_Program::setCurrentByte (int index, int value) noexcept
{
    if (isPositiveAndBelow (index, ProgramLayout::recordSize))
        current[(size_t) index] = (uint8) value;
}

int Bank_Program::getByte (int slot, int index) const noexcept
{
    if (! isValidSlot (slot) || ! isPositiveAndBelow (index, ProgramLayout::recordSize))
        return 0;

    return bank[(size_t) (slot * ProgramLayout::recordSize + index)];
}

void Bank_Program::copySlotToCurrent (int slot) noexcept
{
    if (isValidSlot (slot))
        std::memcpy (current.data(), slotData (slot), (size_t) ProgramLayout::recordSize);
}

const uint8* Bank_Program::slotData (int slot) const noexcept
{
    return bank.data() + jlimit (0, ProgramLayout::numSlots - 1, slot) * ProgramLayout::recordSize;
}
