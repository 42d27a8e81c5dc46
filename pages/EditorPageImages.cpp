/*
 * Loads the embedded pictures through juce::ImageCache. For each knob size and background it also
 * builds a resampled copy of the knob filmstrip and stores in the image's properties the area its
 * frames actually cover, which knobFrameContent reads back.
 */
#include "pages/EditorPageImages.h"
#include <BinaryData.h>

namespace EditorPageImages
{
    static juce::Image cached (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Image knobFramesAtSize (int size, juce::Colour background)
    {
        // Sizes outside 1 to 1024 are clamped, which also keeps the size below 2048 in the cache
        // key.
        size = juce::jlimit (1, 1024, size);
        const bool opaque = background.isOpaque();

        // The strip's frames at this size, over this background.
        const auto hash = (juce::int64) 0x4b6e6f62LL * 0x100000000LL
                          + (juce::int64) (opaque ? background.getARGB() : 0u) * 2048 + size;

        // The key combines a fixed tag, the background colour (0 for every non-opaque one, so
        // those share one transparent image) and the size. A hit returns the image built earlier
        // without resampling.
        auto frames = juce::ImageCache::getFromHashCode (hash);

        if (frames.isValid())
            return frames;

        const auto strip = knobStripImage();
        juce::Image clear (juce::Image::ARGB, size * knobFrameCount, size, true);

        {
            juce::Graphics g (clear);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

            // Frame n is cut from x 58 n of the strip and drawn at x size n; at size 28, frame 3
            // comes from x 174 and lands at x 84.
            for (int n = 0; n < knobFrameCount; ++n)
                g.drawImage (strip, size * n, 0, size, size, knobFramePitch * n, 0, knobFrameSize, knobFrameSize);
        }

        // Where any frame is not clear.
        juce::Rectangle<int> content;
        {
            const juce::Image::BitmapData pixels (clear, juce::Image::BitmapData::readOnly);

            // x % size folds every frame onto one, so the result is the union over all 55 frames;
            // if every pixel is clear it stays empty.
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < clear.getWidth(); ++x)
                    if (pixels.getPixelColour (x, y).getAlpha() != 0)
                        content = content.getUnion ({ x % size, y, 1, 1 });
        }

        // An opaque background gets an RGB image with the frames laid over the filled colour.
        if (opaque)
        {
            frames = juce::Image (juce::Image::RGB, clear.getWidth(), size, false);
            juce::Graphics g (frames);
            g.fillAll (background);
            g.drawImageAt (clear, 0, 0);
        }
        else
        {
            frames = clear;
        }

        if (auto* properties = frames.getProperties())
        {
            properties->set ("contentX", content.getX());
            properties->set ("contentY", content.getY());
            properties->set ("contentW", content.getWidth());
            properties->set ("contentH", content.getHeight());
        }

        // The image is cached under the key, so the next call with the same size and background
        // skips all of the above.
        juce::ImageCache::addImageToCache (frames, hash);
        return frames;
    }

    juce::Rectangle<int> knobFrameContent (const juce::Image& frames)
    {
        auto* properties = frames.getProperties();

        // An image without the stored properties is taken to be all content: a square the size of
        // its height at 0, 0.
        if (properties == nullptr || ! properties->contains ("contentW"))
            return { frames.getHeight(), frames.getHeight() };

        return { (int) (*properties)["contentX"], (int) (*properties)["contentY"],
                 (int) (*properties)["contentW"], (int) (*properties)["contentH"] };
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
