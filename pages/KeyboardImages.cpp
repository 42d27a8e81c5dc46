/*
 * Supplies the drawer's embedded PNG pictures as juce::Image objects, each loaded from the
 * BinaryData resource of the same name.
 */
#include "pages/KeyboardImages.h"
#include <BinaryData.h>

namespace KeyboardImages
{
    // ImageCache returns the already decoded image on later calls with the same data, so repeated
    // calls stay cheap.
    static juce::Image cached (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Image drawerHandleImage() { return cached (BinaryData::drawerHandle_png, BinaryData::drawerHandle_pngSize); }
    juce::Image wheelWellImage()    { return cached (BinaryData::wheelWell_png,    BinaryData::wheelWell_pngSize); }
    juce::Image wheelStripImage()   { return cached (BinaryData::wheelStrip_png,   BinaryData::wheelStrip_pngSize); }
    juce::Image velocityBarImage()  { return cached (BinaryData::velocityBar_png,  BinaryData::velocityBar_pngSize); }
    juce::Image octaveStripImage()  { return cached (BinaryData::octaveStrip_png,  BinaryData::octaveStrip_pngSize); }
}
