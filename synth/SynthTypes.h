#pragma once

#include <juce_core/juce_core.h>

// Sizes, codes and small helpers shared by the synth data classes, the MIDI
// link, the processor and the editor. Codes are plain integers on purpose: they
// travel through message words, menu ids and files.

using ByteArray = juce::Array<juce::uint8>;

namespace ProgramLayout
{
    constexpr int recordSize      = 256;     // one ProgramRecord
    constexpr int numSlots        = 128;     // programs in a bank
    constexpr int bankSize        = recordSize * numSlots; // one BankImage, 32,768 bytes
    constexpr int packedSize      = 293;     // PackedProgram
    constexpr int editBufferDumpSize = 298;  // F0 01 25 03 + packed + F7
    constexpr int programDumpSize = 300;     // F0 01 25 02 bank program + packed + F7
    constexpr int categoryByte    = 117;
    constexpr int nameStart       = 184;
    constexpr int nameLength      = 16;
    constexpr int numParameters   = 200;     // ProgramParamIndex 0-199
    constexpr int numSynthBanks   = 3;       // A, B, C
    constexpr int factoryHeaderSize = 13;    // "Mopho  Data >"
    constexpr int factoryImageSize  = factoryHeaderSize + numSynthBanks * bankSize + factoryHeaderSize;
}

// HostParamIndex ranges of the VST3 build.
namespace HostParam
{
    constexpr int numProgramParams = 184;    // 0-183: bytes of the edit buffer
    constexpr int program          = 184;
    constexpr int firstController  = 185;    // 185 + controller number
    constexpr int modWheel         = 186;
    constexpr int volume           = 192;
    constexpr int bank             = 217;
    constexpr int firstAftertouch  = 313;    // 313 + note number
    constexpr int pitchBend        = 441;
    constexpr int channelPressure  = 442;
    constexpr int count            = 443;
    constexpr int imageSize        = 1000;   // value image and gesture flags
}

// MidiStateCode: the code field of a MidiStateMessage.
namespace MidiStateCode
{
    constexpr int noteOn              = 16;
    constexpr int noteOff             = 17;
    constexpr int modWheel            = 18;
    constexpr int parameterChanged    = 23;
    constexpr int globalChanged       = 24;
    constexpr int transferFinished    = 25;
    constexpr int hostProgramSelected = 32;
    constexpr int editBufferReplaced  = 33;
    constexpr int synthOnline         = 34;
    constexpr int synthOffline        = 35;
    constexpr int transferProgress    = 37;
    constexpr int bankChanged         = 39;
    constexpr int keyCommand          = 40;
    constexpr int pitchBend           = 153;
}

// TransferMode of a bank transfer.
namespace TransferMode
{
    constexpr int none             = -1;
    constexpr int receiveBank      = 0;
    constexpr int receiveAllBanks  = 7;
    constexpr int transmitBank     = 100;
    constexpr int transmitAllBanks = 107;
}

// SysexRequest types.
namespace SysexRequest
{
    constexpr int programDump    = 5;
    constexpr int editBufferDump = 6;
    constexpr int globalDump     = 14;
    constexpr int nothing        = 100;
}

// MidiStateMessage: code in bits 44-59, a in 28-43, b in 16-27, c in 0-15.
namespace MidiStateMessage
{
    inline juce::uint64 make (int code, int a, int b, int c) noexcept
    {
        return ((juce::uint64) (code & 0xffff) << 44)
             | ((juce::uint64) (a & 0xffff) << 28)
             | ((juce::uint64) (b & 0xfff) << 16)
             |  (juce::uint64) (c & 0xffff);
    }

    inline int code (juce::uint64 word) noexcept  { return (int) ((word >> 44) & 0xffff); }
    inline int a    (juce::uint64 word) noexcept  { return (int) ((word >> 28) & 0xffff); }
    inline int b    (juce::uint64 word) noexcept  { return (int) ((word >> 16) & 0xfff); }
    inline int c    (juce::uint64 word) noexcept  { return (int) (word & 0xffff); }
}

// ParameterChange: index x 65,536 + value.
namespace ParameterChange
{
    inline juce::uint32 make (int index, int value) noexcept
    {
        return ((juce::uint32) (index & 0xffff) << 16) | (juce::uint32) (value & 0xffff);
    }

    inline int index (juce::uint32 word) noexcept  { return (int) (word >> 16); }
    inline int value (juce::uint32 word) noexcept  { return (int) (word & 0xffff); }
}
