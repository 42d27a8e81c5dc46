#pragma once

#include "library/LibraryTestSupport.h"
#include "synth/DSI_Program.h"
#include "synth/RavlexAudioProcessor.h"
#include <vector>

// Programs, banks and FX files for the PRESET BANK page's tests.
namespace preset_test
{
    inline const juce::uint8* bytesOf (const juce::MemoryBlock& block)
    {
        return static_cast<const juce::uint8*> (block.getData());
    }

    // Slot n of the host preset bank becomes a program named "<prefix> <n + 1>",
    // category n mod 26, whose bytes depend on seed + n.
    inline void fillHostBank (RavlexAudioProcessor& processor, const juce::String& prefix, int seed)
    {
        auto& bank = processor.getHostPresetBank();

        for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
            bank.setProgramBlock (slot, library_test::makeRecord (prefix + " " + juce::String (slot + 1),
                                                                  slot % 26, seed + slot));
    }

    // Keeps the link state's messages queued, as an open editor does, so a
    // test can read what was posted.
    struct MessageWatch : MidiCntrStateListener
    {
        explicit MessageWatch (MidiCntrState& s) : state (s)   { state.addListener (this); }
        ~MessageWatch() override                               { state.removeListener (this); }
        void midiStateChanged (MidiCntrState*) override        {}

        MidiCntrState& state;
    };

    // The codes of every message posted since the last call.
    inline std::vector<int> postedCodes (MidiCntrState& state)
    {
        std::vector<int> codes;

        for (auto word : state.takeMessages())
            codes.push_back (MidiStateMessage::code (word));

        return codes;
    }

    inline bool posted (const std::vector<int>& codes, int code)
    {
        return std::find (codes.begin(), codes.end(), code) != codes.end();
    }

    // A program dump of record for bank and program, as the synthesizer sends it.
    inline juce::MemoryBlock programDump (const juce::MemoryBlock& record, int bank, int program)
    {
        juce::MemoryBlock dump ((size_t) ProgramLayout::programDumpSize, true);
        auto* out = static_cast<juce::uint8*> (dump.getData());
        out[0] = 0xf0; out[1] = 0x01; out[2] = 0x25; out[3] = 0x02;
        out[4] = (juce::uint8) bank;
        out[5] = (juce::uint8) program;
        DSI_Program::packRecord (bytesOf (record), out + 6);
        out[ProgramLayout::programDumpSize - 1] = 0xf7;
        return dump;
    }

    // The header text of a chunk as bytes.
    inline juce::MemoryBlock header (const char* text)
    {
        return juce::MemoryBlock (text, std::strlen (text));
    }

    inline juce::MemoryBlock readAll (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    inline juce::MemoryBlock slice (const juce::MemoryBlock& block, size_t start, size_t size)
    {
        if (start + size > block.getSize())
            return {};

        return juce::MemoryBlock (bytesOf (block) + start, size);
    }

    // A bank chunk of 128 records named "<prefix> <n + 1>", cut to size bytes
    // (the edit buffer after the slots is named "Chunk Edit", the index is index).
    inline juce::MemoryBlock bankChunk (const juce::String& prefix, int seed, int index, int size = 33050)
    {
        juce::MemoryBlock chunk (header ("MophoPluginBankVersion100"));

        for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        {
            const auto record = library_test::makeRecord (prefix + " " + juce::String (slot + 1), slot % 26, seed + slot);
            chunk.append (record.getData(), record.getSize());
        }

        const auto edit = library_test::makeRecord ("Chunk Edit", 3, seed + 500);
        chunk.append (edit.getData(), edit.getSize());

        const auto indexByte = (juce::uint8) index;
        chunk.append (&indexByte, 1);
        chunk.setSize ((size_t) size);
        return chunk;
    }
}
