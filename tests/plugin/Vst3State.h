#pragma once

#include "HostedPrograms.h"
#include <juce_audio_processors/juce_audio_processors.h>

// The state a VST3 host keeps for the plug-in, through JUCE's hosting classes.
namespace vst3state
{
    using namespace juce;

    // The host keeps the plug-in's state as XML holding, in base64, what the
    // plug-in wrote: our bank chunk followed by the wrapper's own data.
    inline MemoryBlock pluginBytes (const MemoryBlock& hostState)
    {
        MemoryBlock bytes;

        if (auto xml = AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                bytes.fromBase64Encoding (component->getAllSubText());

        return bytes;
    }

    inline MemoryBlock withPluginBytes (const MemoryBlock& hostState, const MemoryBlock& bytes)
    {
        MemoryBlock result;

        if (auto xml = AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                component->deleteAllTextElements();
                component->addTextElement (bytes.toBase64Encoding());
                AudioProcessor::copyXmlToBinary (*xml, result);
            }

        return result;
    }

    inline MemoryBlock bankChunk (const MemoryBlock& hostState)
    {
        const auto bytes = pluginBytes (hostState);
        return bytes.getSize() >= (size_t) hosted::chunkSize ? MemoryBlock (bytes.getData(), (size_t) hosted::chunkSize) : MemoryBlock();
    }

    inline MemoryBlock stateOf (AudioPluginInstance& instance)
    {
        MemoryBlock state;
        instance.getStateInformation (state);
        return state;
    }

    // Hands the instance a bank chunk as the host gives a project's state back.
    inline void giveBankChunk (AudioPluginInstance& instance, const MemoryBlock& chunk)
    {
        auto bytes = pluginBytes (stateOf (instance));
        bytes.copyFrom (chunk.getData(), 0, chunk.getSize());
        const auto given = withPluginBytes (stateOf (instance), bytes);
        instance.setStateInformation (given.getData(), (int) given.getSize());
    }
}
