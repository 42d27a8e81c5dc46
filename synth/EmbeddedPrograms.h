#pragma once

#include "synth/SynthTypes.h"

// Access to the program data embedded in the plug-in: the default program
// (an EditBufferDump) and the factory image of banks A, B and C.
namespace EmbeddedPrograms
{
    ByteArray defaultProgramDump();

    // The whole factory image: header, three BankImages, trailer.
    const juce::uint8* factoryImage() noexcept;
    int factoryImageSize() noexcept;
}
