#pragma once

#include <juce_graphics/juce_graphics.h>

// The embedded pictures of the librarian window, each decoded once through
// juce::ImageCache and shared by every user. A picture that cannot be decoded
// comes back empty and draws nothing.
namespace LibraryImages
{
    juce::Image scrollThumbImage();      // 36 x 43: the lists' scroll-bar thumb
    juce::Image categoryButtonImage();   // 100 x 18: category button face (upper 9 rows)
    juce::Image libButtonImage();        // 200 x 48: LibBut face, drawn at half size
    juce::Image libButtonCapImage();     // 10 x 48: LibBut right end, drawn at half size
    juce::Image windowButtonsImage();    // 54 x 30: window-button glyphs; close at (36, 0, 17, 15)
    juce::Image dragHandImage();         // 16 x 16: grabbing-hand cursor, hot spot (8, 8)
}
