/*
 * Gives each embedded PNG of the editor as a juce::Image by name. Every accessor passes its
 * BinaryData pointer and size to one helper. That helper asks juce::ImageCache for the image, so
 * repeated calls reuse one decoded image rather than decoding again. The returned Image is
 * reference-counted, so callers share its pixels.
 */
#include "editor/EditorImages.h"
#include <BinaryData.h>

namespace EditorImages
{
    static juce::Image cached (const char* data, int size)
    {
        // The cache keys on the data pointer, so each picture needs its own distinct embedded
        // block.
        return juce::ImageCache::getFromMemory (data, size);
    }

    // Each accessor differs only in the embedded block it names; sizes are listed beside the
    // declarations.
    juce::Image checkBoxOffImage()     { return cached (BinaryData::checkBoxOff_png,     BinaryData::checkBoxOff_pngSize); }
    juce::Image checkBoxOnImage()      { return cached (BinaryData::checkBoxOn_png,      BinaryData::checkBoxOn_pngSize); }
    juce::Image wideButtonOffImage()   { return cached (BinaryData::wideButtonOff_png,   BinaryData::wideButtonOff_pngSize); }
    juce::Image wideButtonOnImage()    { return cached (BinaryData::wideButtonOn_png,    BinaryData::wideButtonOn_pngSize); }
    juce::Image lcdBackgroundImage()   { return cached (BinaryData::lcdBackground_png,   BinaryData::lcdBackground_pngSize); }
    juce::Image lcdGlassImage()        { return cached (BinaryData::lcdGlass_png,        BinaryData::lcdGlass_pngSize); }
    juce::Image ledSwitchImage()       { return cached (BinaryData::ledSwitch_png,       BinaryData::ledSwitch_pngSize); }
    juce::Image aboutBackgroundImage() { return cached (BinaryData::aboutBackground_png, BinaryData::aboutBackground_pngSize); }
    juce::Image aboutLogoImage()       { return cached (BinaryData::aboutLogo_png,       BinaryData::aboutLogo_pngSize); }
    juce::Image aboutSynthImage()      { return cached (BinaryData::aboutSynth_png,      BinaryData::aboutSynth_pngSize); }
    juce::Image appBarStripImage()     { return cached (BinaryData::appBarStrip_png,     BinaryData::appBarStrip_pngSize); }
    juce::Image whiteKeyImage()        { return cached (BinaryData::whiteKey_png,        BinaryData::whiteKey_pngSize); }
    juce::Image whiteKeyDownImage()    { return cached (BinaryData::whiteKeyDown_png,    BinaryData::whiteKeyDown_pngSize); }
    juce::Image blackKeyImage()        { return cached (BinaryData::blackKey_png,        BinaryData::blackKey_pngSize); }
    juce::Image blackKeyDownImage()    { return cached (BinaryData::blackKeyDown_png,    BinaryData::blackKeyDown_pngSize); }
}
