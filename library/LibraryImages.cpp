/*
 * Decodes each embedded PNG through juce::ImageCache, which keeps the decoded image, so later
 * calls return the shared copy without decoding again.
 */
#include "library/LibraryImages.h"
#include <BinaryData.h>

namespace LibraryImages
{
    static juce::Image cached (const char* data, int size)
    {
        // If the data cannot be decoded, the result is an invalid image; callers such as the drag
        // cursor check isValid.
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Image scrollThumbImage()    { return cached (BinaryData::libScrollThumb_png,    BinaryData::libScrollThumb_pngSize); }
    juce::Image categoryButtonImage() { return cached (BinaryData::libCategoryButton_png, BinaryData::libCategoryButton_pngSize); }
    juce::Image libButtonImage()      { return cached (BinaryData::libButton_png,         BinaryData::libButton_pngSize); }
    juce::Image libButtonCapImage()   { return cached (BinaryData::libButtonCap_png,      BinaryData::libButtonCap_pngSize); }
    juce::Image windowButtonsImage()  { return cached (BinaryData::libWindowButtons_png,  BinaryData::libWindowButtons_pngSize); }
    juce::Image dragHandImage()       { return cached (BinaryData::libDragHand_png,       BinaryData::libDragHand_pngSize); }
}
