#include "library/FxPresetFile.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

bool FxPresetFile::save (RavlexAudioProcessor& processor, const File& file)
{
    if (file == File() || file.isDirectory())
        return false;

    return processor.saveProgramStateFile (file.getFullPathName());
}

bool FxPresetFile::load (RavlexAudioProcessor& processor, const File& file)
{
    if (file == File() || ! file.existsAsFile() || file.getSize() < fileSize)
        return false;

    // The host's current slot and the edit buffer take the program; the
    // processor posts editBufferReplaced, so the host and the pages hear of it.
    return processor.loadProgramStateFile (file.getFullPathName());
}
