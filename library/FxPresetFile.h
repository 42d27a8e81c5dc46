#pragma once

#include <juce_core/juce_core.h>

class RavlexAudioProcessor;

// An FX preset file (".fxp"): the processor's program state chunk written as
// it is, "MophoPluginSettings" + "Version100" and one 256-byte program, 285
// bytes, with no container of its own.
struct FxPresetFile
{
    static constexpr int fileSize = 285;

    // Writes the edit buffer as a preset file (the edit buffer is stored into
    // the host's current slot on the way, as the host's own program chunk
    // does). The file is replaced safely: the bytes go beside it and are
    // renamed over it, so a failed write keeps the old file. False when the
    // file could not be written.
    static bool save (RavlexAudioProcessor& processor, const juce::File& file);

    // Reads a preset file into the host's current slot and the edit buffer
    // (which the host and the editor then hear of). A file shorter than a
    // preset changes nothing; the bytes after the program are not read, nor
    // is the header compared. True when the program was taken.
    static bool load (RavlexAudioProcessor& processor, const juce::File& file);
};
