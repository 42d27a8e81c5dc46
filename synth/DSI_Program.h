#pragma once

#include "synth/SynthTypes.h"
#include <juce_gui_basics/juce_gui_basics.h>

// One synthesizer program and its conversions: raw ProgramRecord, 7-bit packed
// form, EditBufferDump and ProgramDump. A short-lived worker; never shown.
class DSI_Program : public juce::Component
{
public:
    DSI_Program();
    ~DSI_Program() override;

    void loadDefaultProgram();
    bool setImage (const ByteArray& image);
    void unpackData (const ByteArray& packed);
    ByteArray makeEditBufferDump (const ByteArray& record);

    void setData (const ByteArray& record);
    void setDataBlock (const juce::MemoryBlock& block);
    juce::MemoryBlock getDataBlock() const;
    const ByteArray& getData() const noexcept      { return data; }

    juce::String getName();
    void setName (const juce::String& newName) override;
    static int charCode (const juce::String& character);
    int getCategory() const;

    int collectProgramDumps (const ByteArray& bytes);
    int getDumpCount() const noexcept              { return dumpCount; }
    const ByteArray& getLastDump() const noexcept  { return dump; }

    // Allocation-free conversions shared with the MIDI receiver and the banks.
    static void packRecord (const juce::uint8* record, juce::uint8* packed) noexcept;
    static void unpackRecord (const juce::uint8* packed, juce::uint8* record) noexcept;
    static void writeEditBufferDump (const juce::uint8* record, juce::uint8* dump) noexcept;
    static void writeName (juce::uint8* record, const juce::String& text);
    static juce::String readName (const juce::uint8* record);

    static juce::String fitName (const juce::String& text);

    // The first 256 bytes of source into record; missing bytes become 0.
    static void copyRecord (const ByteArray& source, juce::uint8* record) noexcept;

private:
    juce::String name;
    ByteArray data;
    ByteArray dump;
    int dumpCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSI_Program)
};
