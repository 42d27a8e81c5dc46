#pragma once

#include <juce_core/juce_core.h>

class RavlexAudioProcessor;

// An FX preset bank file (".fxb"): the processor's bank state chunk written
// as it is, "MophoPluginBank" + "Version100", the 128 programs of the host's
// preset bank, the current program and the current index, 33,050 bytes, with
// no container of its own.
struct FxBankFile
{
    static constexpr int fileSize = 33050;
    static constexpr int headerSize = 25;
    static constexpr int minimumSize = headerSize + 128 * 256;   // the header and the 128 programs

    // Writes the host's preset bank as a bank file, replaced safely (a failed
    // write keeps the old file). False when the file could not be written.
    static bool save (RavlexAudioProcessor& processor, const juce::File& file);

    // Reads a bank file into the host's preset bank. A whole file also brings
    // its current program and index back; a file that holds the programs but
    // not those reloads the edit buffer from the current slot, so that the
    // edit buffer never holds a program the bank no longer has. A shorter file
    // changes nothing. True when the programs were taken.
    static bool load (RavlexAudioProcessor& processor, const juce::File& file);
};
