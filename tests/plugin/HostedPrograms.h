#pragma once

#include "synth/MidiCntrState.h"
#include "support/NoMidiBackend.h"
#include <juce_core/juce_core.h>
#include <array>
#include <cmath>

// What the host tests know of the plug-in's programs without asking it: a
// crafted bank chunk, and the parameter tables that turn a host value into
// the byte the plug-in stores.
namespace hosted
{
    constexpr int chunkSize = 33050;
    constexpr int editBufferAt = 25 + 128 * 256;
    constexpr int numProgramParams = HostParam::numProgramParams;

    inline std::array<juce::uint8, 256> craftedRecord (int seed, const juce::String& name)
    {
        std::array<juce::uint8, 256> bytes {};

        for (int i = 0; i < 256; ++i)
            bytes[(size_t) i] = (juce::uint8) ((i * 11 + seed * 29) & 0x7f);

        const auto padded = name.paddedRight (' ', 16);

        for (int i = 0; i < 16; ++i)
            bytes[(size_t) (184 + i)] = (juce::uint8) padded[i];

        return bytes;
    }

    // A bank of 128 distinct, named programs, an edit buffer that is none of
    // them, and program 42 as the current one.
    inline juce::MemoryBlock craftedChunk()
    {
        juce::MemoryBlock chunk;
        chunk.append ("MophoPluginBankVersion100", 25);

        for (int slot = 0; slot < 128; ++slot)
        {
            const auto bytes = craftedRecord (slot, "Host Sound " + juce::String (slot).paddedLeft ('0', 3));
            chunk.append (bytes.data(), bytes.size());
        }

        auto edited = craftedRecord (1000, "Unsaved Edit");
        edited[5] = 0;
        chunk.append (edited.data(), edited.size());

        const juce::uint8 index = 42;
        chunk.append (&index, 1);
        return chunk;
    }

    // A program parameter of each kind (lists, a signed value, 0-127, 0-250, a
    // switch), and the k-th of the values a host sets it to in a row, each
    // different from the one before.
    constexpr int parameterKinds[] = { 57, 49, 96, 25, 21, 95, 4 };

    constexpr int valueInARow (int range, int k)   { return ((k + 1) * (range / 2 + 1)) % (range + 1); }

    // The parameter tables of the plug-in, built by the same code.
    struct Tables
    {
        Tables() : state (std::make_unique<testing_support::NoMidiBackend>()) {}

        int range (int index) const             { return state.maxValues[(size_t) index]; }

        // The byte a host value stands for.
        int step (int index, float value) const { return (int) std::nearbyint ((double) range (index) * (double) value); }

        // The host value of a stored byte, as the plug-in reports it.
        float hostValue (int index, int byte) const
        {
            return range (index) > 0 ? juce::jlimit (0.0f, 1.0f, (float) byte / (float) range (index)) : 0.0f;
        }

        juce::String text (int index, float value) const
        {
            return ParDes::valueText (state.displayTypes[(size_t) index], step (index, value));
        }

        MidiCntrState state;
    };
}
