#pragma once

#include "synth/SynthTypes.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <atomic>
#include <functional>

// A bank of 128 programs plus one current program. The bank and the current
// record keep their full size (32,768 and 256 bytes) for their whole life, so
// writers on the MIDI input thread and host threads only ever change bytes in
// place; readers on other threads never see storage move. Those threads read
// and write without a lock, so every byte is a relaxed atomic (the current
// record's with the number of its write): a reader gets
// each byte either before or after a write to it, and the copy functions below
// are the only way out of the storage.
class Bank_Program : public juce::Component
{
public:
    explicit Bank_Program (const juce::String& bankName);
    ~Bank_Program() override;

    void initialise();
    void loadFactoryBank (int bankNumber);
    void loadFromDataImage (int bankNumber, const juce::MemoryBlock& image);
    void overlayDataImage (int bankNumber, const juce::MemoryBlock& image);

    ByteArray getProgram (int slot) const;
    juce::MemoryBlock getProgramBlock (int slot) const;
    void setProgram (int slot, const ByteArray& data);
    void setProgramBlock (int slot, const juce::MemoryBlock& block);
    void setProgramAndCurrent (int slot, const ByteArray& data);

    void setCurrent (const ByteArray& data);
    ByteArray getCurrentData() const;
    juce::MemoryBlock getCurrentBlock() const;
    juce::MemoryBlock storeCurrentInto (int slot);

    juce::String getProgramName (int slot) const;
    void setProgramName (int slot, const juce::String& text);
    juce::String getCurrentName() const;
    void setCurrentName (const juce::String& text);
    int getCategory (int slot) const;
    void setCategory (int slot, int category);
    int getCurrentCategory() const;

    ByteArray makeEditBufferDump (int slot) const;
    void loadSysexImage (const ByteArray& image);

    // In-place access used by the MIDI link and the processor (any thread,
    // never allocating).
    using Record = std::array<juce::uint8, ProgramLayout::recordSize>;

    int getCurrentByte (int index) const noexcept;
    void setCurrentByte (int index, int value) noexcept;

    // A byte of the current record together with the number of the write that
    // stored it (above the byte's 8 bits). Replacing against it fails once the
    // byte has been written again since, even with the same value.
    juce::uint32 getCurrentByteWrite (int index) const noexcept;
    static int byteOfWrite (juce::uint32 write) noexcept   { return (int) (write & 0xff); }
    bool replaceCurrentByte (int index, juce::uint32 expectedWrite, int value) noexcept;

    int getByte (int slot, int index) const noexcept;
    void copySlotToCurrent (int slot) noexcept;
    void setProgramBytes (int slot, const juce::uint8* bytes, int size) noexcept;
    void setCurrentBytes (const juce::uint8* bytes, int size) noexcept;

    // Stores at index what choose (the byte held) gives, unless it is that
    // byte: the byte's write is read, then, after a fence, choose asked, and
    // its answer stored only if nobody wrote the byte since, else asked
    // again. A writer that stores what choose reads, then the byte, with a
    // fence between, is never covered by an answer given before its store.
    template <typename Choose>
    void chooseCurrentByte (int index, Choose&& choose)
    {
        if (! juce::isPositiveAndBelow (index, ProgramLayout::recordSize))
            return;

        for (;;)
        {
            const auto write = getCurrentByteWrite (index);
            std::atomic_thread_fence (std::memory_order_seq_cst);
            const int byte = choose (byteOfWrite (write));

            if (byte == byteOfWrite (write) || replaceCurrentByte (index, write, byte))
                return;
        }
    }

    // Stores record as the current record, each byte as chooseCurrentByte
    // does with what choose (index, the record's byte) gives.
    void setCurrentChoosing (const Record& record, const std::function<int (int, int)>& choose);
    Record copyProgram (int slot) const noexcept;     // all 0 for a slot outside 0-127
    Record copyCurrent() const noexcept;

    // The whole bank image (32,768 bytes), appended to dest or as a block of its own.
    void appendBankTo (juce::MemoryBlock& dest) const;
    juce::MemoryBlock getBankBlock() const;

    const juce::String& getBankName() const noexcept  { return bankName; }

    static bool isValidSlot (int slot) noexcept       { return slot >= 0 && slot < ProgramLayout::numSlots; }

private:
    void replaceBank (const juce::uint8* source, int available) noexcept;
    static int dataImageBytes (int bankNumber, const juce::MemoryBlock& image, const juce::uint8*& start) noexcept;

    using AtomicByte = std::atomic<juce::uint8>;
    using AtomicWrite = std::atomic<juce::uint32>;

    juce::uint32 nextWrite() noexcept;
    void storeCurrent (int start, const juce::uint8* source, int count) noexcept;

    static void storeBytes (AtomicByte* dest, const juce::uint8* source, int count) noexcept;
    static void loadBytes (const AtomicByte* source, juce::uint8* dest, int count) noexcept;
    AtomicByte* slotBytes (int slot) noexcept               { return bank.data() + slot * ProgramLayout::recordSize; }
    const AtomicByte* slotBytes (int slot) const noexcept   { return bank.data() + slot * ProgramLayout::recordSize; }

    juce::String bankName;
    std::array<AtomicByte, ProgramLayout::bankSize> bank {};
    std::array<AtomicWrite, ProgramLayout::recordSize> current {};
    std::atomic<juce::uint32> currentWrites { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bank_Program)
};
