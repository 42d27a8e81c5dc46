#include "library/FxBankFile.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

bool FxBankFile::save (RavlexAudioProcessor& processor, const File& file)
{
    if (file == File() || file.isDirectory())
        return false;

    return processor.saveBankStateFile (file.getFullPathName());
}

bool FxBankFile::load (RavlexAudioProcessor& processor, const File& file)
{
    if (file == File() || ! file.existsAsFile())
        return false;

    const auto size = file.getSize();

    if (size < minimumSize || ! processor.loadBankStateFile (file.getFullPathName()))
        return false;

    // A whole file brought its own current program into the edit buffer;
    // otherwise the edit buffer still holds a program of the old bank.
    if (size < fileSize)
        processor.getState().loadPluginProgram();

    return true;
}
