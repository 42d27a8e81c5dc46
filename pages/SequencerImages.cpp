/*
 * Looks up the embedded PNG by its data and size, so every call returns the same cached image.
 */
#include "pages/SequencerImages.h"
#include <BinaryData.h>

namespace SequencerImages
{
    juce::Image sequencerTrackImage()
    {
        return juce::ImageCache::getFromMemory (BinaryData::sequencerTrack_png, BinaryData::sequencerTrack_pngSize);
    }
}
