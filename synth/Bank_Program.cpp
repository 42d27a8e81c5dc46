/*
 * Holds one bank of program records (numSlots slots of recordSize bytes, kept back to back in
 * bank) and a current record, all stored as atomic bytes read and written with relaxed order. Each
 * byte of the current record also keeps the number of the write that stored it, so
 * replaceCurrentByte can refuse to overwrite a byte that changed after it was read. Whole banks
 * come from the embedded factory image or a data image, and single slots from a sysex image. Slots
 * and the current record copy into each other, and names and categories are edited in place.
 */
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

void Bank_Program::storeBytes (AtomicByte* dest, const uint8* source, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i].store (source[i], std::memory_order_relaxed);
}

void Bank_Program::loadBytes (const AtomicByte* source, uint8* dest, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i] = source[i].load (std::memory_order_relaxed);
}

// Every write to the current record takes a number of its own, kept with each
// byte it stores; the 24 bits above the byte wrap only after 16 million writes.
uint32 Bank_Program::nextWrite() noexcept
{
    // fetch_add returns the count before it is raised, so the first write is numbered 1: it shifts
    // to 0x100, and storing byte 0x2a under it gives the word 0x12a.
    return (currentWrites.fetch_add (1, std::memory_order_relaxed) + 1) << 8;
}

void Bank_Program::storeCurrent (int start, const uint8* source, int count) noexcept
{
    const auto write = nextWrite();

    // Every byte of one call carries the same write number, so a replace that expects any of them
    // fails after any later store to that byte.
    for (int i = 0; i < count; ++i)
        current[(size_t) (start + i)].store (write | source[i], std::memory_order_relaxed);
}

void Bank_Program::replaceBank (const uint8* source, int available) noexcept
{
    // A null source or a negative size gives a count of 0, which zeroes the whole bank; with 100
    // bytes available, those 100 are kept and the rest of the bank becomes 0.
    const int count = source != nullptr ? jlimit (0, ProgramLayout::bankSize, available) : 0;
    storeBytes (bank.data(), source, count);

    for (int i = count; i < ProgramLayout::bankSize; ++i)
        bank[(size_t) i].store (0, std::memory_order_relaxed);
}

void Bank_Program::initialise()
{
    DSI_Program program;
    const auto& record = program.getData();
    setCurrentBytes (record.begin(), record.size());

    // The record is read back from current so that every slot gets it as current holds it: cut or
    // zero-padded to recordSize.
    const auto filled = copyCurrent();

    for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        storeBytes (slotBytes (slot), filled.data(), ProgramLayout::recordSize);
}

void Bank_Program::loadFactoryBank (int bankNumber)
{
    if (bankNumber < 0 || bankNumber >= ProgramLayout::numSynthBanks)
        return;

    // Banks follow the header back to back: bank 2 starts at factoryHeaderSize + 2 * bankSize, and
    // replaceBank zeroes whatever lies past the image's end.
    const int offset = ProgramLayout::factoryHeaderSize + bankNumber * ProgramLayout::bankSize;
    replaceBank (EmbeddedPrograms::factoryImage() + offset,
                 EmbeddedPrograms::factoryImageSize() - offset);
}

int Bank_Program::dataImageBytes (int bankNumber, const MemoryBlock& image, const uint8*& start) noexcept
{
    // Callers check bankNumber first. If the image holds a header plus 1.5 banks, bank 1 gets half
    // a bank, while bank 2 gets 0 bytes and a null start.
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
    // Unlike overlayDataImage, this zeroes the bytes the image doesn't hold.
    replaceBank (start, available);
}

void Bank_Program::overlayDataImage (int bankNumber, const MemoryBlock& image)
{
    if (bankNumber < 0 || bankNumber >= ProgramLayout::numSynthBanks)
        return;

    // Only the bytes the image holds change; the rest of the bank stays as it is.
    const uint8* start = nullptr;

    if (const int available = dataImageBytes (bankNumber, image, start); available > 0)
        storeBytes (bank.data(), start, available);
}

ByteArray Bank_Program::getProgram (int slot) const
{
    if (! isValidSlot (slot))
        return {};

    const auto record = copyProgram (slot);
    return ByteArray (record.data(), ProgramLayout::recordSize);
}

MemoryBlock Bank_Program::getProgramBlock (int slot) const
{
    // No slot check is needed: copyProgram gives an all-zero record for an invalid slot.
    const auto record = copyProgram (slot);
    return MemoryBlock (record.data(), (size_t) ProgramLayout::recordSize);
}

void Bank_Program::setProgramBytes (int slot, const uint8* bytes, int size) noexcept
{
    if (! isValidSlot (slot) || bytes == nullptr)
        return;

    // Shorter data changes only the first bytes of the slot and keeps the rest, and a size of 0 or
    // less writes nothing.
    storeBytes (slotBytes (slot), bytes, jlimit (0, ProgramLayout::recordSize, size));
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
    // The slot keeps its bytes past the data's end, but the current record has them set to 0.
    setCurrent (data);
}

void Bank_Program::setCurrentBytes (const uint8* bytes, int size) noexcept
{
    const int count = bytes != nullptr ? jlimit (0, ProgramLayout::recordSize, size) : 0;
    const uint8 zeros[ProgramLayout::recordSize] = {};
    // Two calls with two write numbers: the given bytes first, then zeros up to recordSize.
    storeCurrent (0, bytes, count);
    storeCurrent (count, zeros, ProgramLayout::recordSize - count);
}

void Bank_Program::setCurrent (const ByteArray& data)
{
    setCurrentBytes (data.begin(), data.size());
}

ByteArray Bank_Program::getCurrentData() const
{
    const auto record = copyCurrent();
    return ByteArray (record.data(), ProgramLayout::recordSize);
}

MemoryBlock Bank_Program::getCurrentBlock() const
{
    const auto record = copyCurrent();
    return MemoryBlock (record.data(), (size_t) ProgramLayout::recordSize);
}

MemoryBlock Bank_Program::storeCurrentInto (int slot)
{
    const auto record = copyCurrent();
    // The record is returned even when the slot is invalid and nothing was stored.
    setProgramBytes (slot, record.data(), ProgramLayout::recordSize);
    return MemoryBlock (record.data(), (size_t) ProgramLayout::recordSize);
}

String Bank_Program::getProgramName (int slot) const
{
    if (! isValidSlot (slot))
        return {};

    return DSI_Program::readName (copyProgram (slot).data());
}

void Bank_Program::setProgramName (int slot, const String& text)
{
    if (! isValidSlot (slot))
        return;

    auto record = copyProgram (slot);
    DSI_Program::writeName (record.data(), text);
    // Only the name bytes go back, so a byte elsewhere in the slot that changes during the call is
    // not overwritten by the copy.
    storeBytes (slotBytes (slot) + ProgramLayout::nameStart, record.data() + ProgramLayout::nameStart, ProgramLayout::nameLength);
}

String Bank_Program::getCurrentName() const
{
    return DSI_Program::readName (copyCurrent().data());
}

void Bank_Program::setCurrentName (const String& text)
{
    auto record = copyCurrent();
    DSI_Program::writeName (record.data(), text);
    // Only the name bytes take the new write number, so replaces that expect other bytes still
    // succeed.
    storeCurrent (ProgramLayout::nameStart, record.data() + ProgramLayout::nameStart, ProgramLayout::nameLength);
}

int Bank_Program::getCategory (int slot) const
{
    return getByte (slot, ProgramLayout::categoryByte);
}

void Bank_Program::setCategory (int slot, int category)
{
    // The cast keeps the low 8 bits, so a category of 300 is stored as 44.
    if (isValidSlot (slot))
        slotBytes (slot)[ProgramLayout::categoryByte].store ((uint8) category, std::memory_order_relaxed);
}

int Bank_Program::getCurrentCategory() const
{
    return getCurrentByte (ProgramLayout::categoryByte);
}

ByteArray Bank_Program::makeEditBufferDump (int slot) const
{
    const auto record = copyProgram (slot);

    ByteArray dump;
    dump.resize (ProgramLayout::editBufferDumpSize);
    DSI_Program::writeEditBufferDump (record.data(), dump.getRawDataPointer());
    return dump;
}

void Bank_Program::loadSysexImage (const ByteArray& image)
{
    // Piece i goes to slot i whatever bank and program it names; a full image
    // of 128 dumps therefore replaces the whole bank, fewer replace their slots.
    const int pieces = jmin (image.size() / ProgramLayout::programDumpSize, ProgramLayout::numSlots);
    uint8 record[ProgramLayout::recordSize];

    // Integer division drops a trailing part shorter than one dump: an image of 2.5 dumps fills
    // slots 0 and 1.
    for (int i = 0; i < pieces; ++i)
    {
        const auto* piece = image.begin() + i * ProgramLayout::programDumpSize;
        DSI_Program::unpackRecord (piece + 6, record);
        setProgramBytes (i, record, ProgramLayout::recordSize);
    }
}

int Bank_Program::getCurrentByte (int index) const noexcept
{
    return byteOfWrite (getCurrentByteWrite (index));
}

void Bank_Program::setCurrentChoosing (const Record& record, const std::function<int (int, int)>& choose)
{
    // choose gets the index and the new record's byte, never the byte current holds at that
    // moment.
    for (int i = 0; i < ProgramLayout::recordSize; ++i)
        chooseCurrentByte (i, [&] (int) { return choose (i, record[(size_t) i]); });
}

uint32 Bank_Program::getCurrentByteWrite (int index) const noexcept
{
    // An out-of-range index reads as the word 0.
    return isPositiveAndBelow (index, ProgramLayout::recordSize) ? current[(size_t) index].load (std::memory_order_relaxed) : 0;
}

void Bank_Program::setCurrentByte (int index, int value) noexcept
{
    if (isPositiveAndBelow (index, ProgramLayout::recordSize))
        current[(size_t) index].store (nextWrite() | (uint8) value, std::memory_order_relaxed);
}

bool Bank_Program::replaceCurrentByte (int index, uint32 expectedWrite, int value) noexcept
{
    if (! isPositiveAndBelow (index, ProgramLayout::recordSize))
        return false;

    // The exchange succeeds only if the word still has the expected write number and byte. Any
    // store since then, even of the same byte, carries a new number and makes it fail. A number is
    // taken even when the exchange fails.
    auto held = expectedWrite;
    return current[(size_t) index].compare_exchange_strong (held, nextWrite() | (uint8) value, std::memory_order_relaxed);
}

int Bank_Program::getByte (int slot, int index) const noexcept
{
    if (! isValidSlot (slot) || ! isPositiveAndBelow (index, ProgramLayout::recordSize))
        return 0;

    // An invalid slot or index gives 0.
    return slotBytes (slot)[index].load (std::memory_order_relaxed);
}

void Bank_Program::copySlotToCurrent (int slot) noexcept
{
    if (isValidSlot (slot))
    {
        const auto record = copyProgram (slot);
        // The whole record is stored under one write number.
        storeCurrent (0, record.data(), ProgramLayout::recordSize);
    }
}

Bank_Program::Record Bank_Program::copyProgram (int slot) const noexcept
{
    // Zero-initialised, so an invalid slot returns all zeros.
    Record record {};

    if (isValidSlot (slot))
        loadBytes (slotBytes (slot), record.data(), ProgramLayout::recordSize);

    return record;
}

Bank_Program::Record Bank_Program::copyCurrent() const noexcept
{
    Record record;

    for (size_t i = 0; i < record.size(); ++i)
        record[i] = (uint8) byteOfWrite (current[i].load (std::memory_order_relaxed));

    return record;
}

void Bank_Program::appendBankTo (MemoryBlock& dest) const
{
    // MemoryBlock::setSize keeps the existing contents, so the bank is appended after them.
    const auto start = dest.getSize();
    dest.setSize (start + (size_t) ProgramLayout::bankSize);
    loadBytes (bank.data(), static_cast<uint8*> (dest.getData()) + start, ProgramLayout::bankSize);
}

MemoryBlock Bank_Program::getBankBlock() const
{
    MemoryBlock block;
    // Starts from an empty block, so the result is exactly bankSize bytes.
    appendBankTo (block);
    return block;
}
