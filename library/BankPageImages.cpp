/*
 * Returns the bank page's two embedded pictures, each decoded from the binary data and then looked
 * up again through juce::ImageCache.
 */
#include "library/BankPageImages.h"
#include <BinaryData.h>

namespace BankPageImages
{
    juce::Image gridBackgroundImage()
    {
        return juce::ImageCache::getFromMemory (BinaryData::gridBackground_png, BinaryData::gridBackground_pngSize);
    }

    juce::Image gridThumbImage()
    {
        return juce::ImageCache::getFromMemory (BinaryData::gridThumb_png, BinaryData::gridThumb_pngSize);
    }
}
