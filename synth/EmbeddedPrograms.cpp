/*
 * Serves resources compiled into the plug-in: the default program dump as a copied ByteArray, and
 * the factory image as a raw pointer and size into the resource itself.
 */
#include "synth/EmbeddedPrograms.h"
#include <BinaryData.h>

namespace EmbeddedPrograms
{
    ByteArray defaultProgramDump()
    {
        return ByteArray (reinterpret_cast<const juce::uint8*> (BinaryData::DefaultProgramDump_syx),
                          BinaryData::DefaultProgramDump_syxSize);
    }

    const juce::uint8* factoryImage() noexcept
    {
        return reinterpret_cast<const juce::uint8*> (BinaryData::FactoryBankImage_bin);
    }

    int factoryImageSize() noexcept
    {
        return BinaryData::FactoryBankImage_binSize;
    }
}
