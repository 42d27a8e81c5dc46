#include "pages/EditorPageImages.h"
#include <BinaryData.h>

namespace EditorPageImages
{
    static juce::Image cached (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Image knobStripImage()          { return cached (BinaryData::knobStrip_png,          BinaryData::knobStrip_pngSize); }
    juce::Image switchStripImage()        { return cached (BinaryData::switchStrip_png,        BinaryData::switchStrip_pngSize); }
    juce::Image listFieldImage()          { return cached (BinaryData::listField_png,          BinaryData::listField_pngSize); }
    juce::Image listArrowImage()          { return cached (BinaryData::listArrow_png,          BinaryData::listArrow_pngSize); }
    juce::Image listLabelImage()          { return cached (BinaryData::listLabel_png,          BinaryData::listLabel_pngSize); }
    juce::Image envelopeBackgroundImage() { return cached (BinaryData::envelopeBackground_png, BinaryData::envelopeBackground_pngSize); }
    juce::Image synthLogoImage()          { return cached (BinaryData::synthLogo_png,          BinaryData::synthLogo_pngSize); }
    juce::Image synthMakerLogoImage()     { return cached (BinaryData::synthMakerLogo_png,     BinaryData::synthMakerLogo_pngSize); }
}
