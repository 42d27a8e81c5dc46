/*
 * Each picture is decoded from the embedded data through the image cache, so repeated calls return
 * the same decoded image.
 */
#include "editor/SetupImages.h"
#include "pages/EditorPageImages.h"
#include <BinaryData.h>

namespace SetupImages
{
    static juce::Image cached (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Image globalCloseImage()  { return cached (BinaryData::globalClose_png,  BinaryData::globalClose_pngSize); }
    juce::Image globalListImage()   { return cached (BinaryData::globalList_png,   BinaryData::globalList_pngSize); }
    juce::Image globalSwitchImage() { return cached (BinaryData::globalSwitch_png, BinaryData::globalSwitch_pngSize); }

    // The global knobs share the editor page's strip instead of decoding a copy of their own.
    juce::Image globalKnobStrip()   { return EditorPageImages::knobStripImage(); }
}
