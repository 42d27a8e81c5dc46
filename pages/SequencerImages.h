#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the sequencer page, decoded once through
// juce::ImageCache and shared by every track. A picture that cannot be decoded
// comes back empty and draws nothing.
namespace SequencerImages
{
    juce::Image sequencerTrackImage();   // 458 x 155: the background of a step track
}
