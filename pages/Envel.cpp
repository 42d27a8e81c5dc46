/*
 * Draws one envelope as a filled outline and turns drags on its three handles into new stage
 * values. setStage and mouseDrag change stageValues, and rebuildPath turns these into the five
 * corner points and a pixel path at the current scale. paint draws that path straight onto the
 * context or, on an unscaled context, into a cached composite image. A drag is measured from the
 * values captured at the press, not from the previous drag event. Each accepted change is
 * announced with lastEvent set to dragEvent, and a right press with rightPressEvent.
 */
#include "pages/Envel.h"
#include "pages/EditorPageImages.h"
#include "editor/EditorImages.h"
#include <cmath>
#include <cstring>

using namespace juce;

namespace
{
    const Colour panelColour (0xff363a3f);
    const Colour outlineFill (0xff5f4405);
    const Colour strokeColour (0xffc9910e);
    constexpr float handleReach = 7.0f;     // design units round a handle
    constexpr float pixelsPerStep = 1.5f;   // pointer travel per value step, at every scale
    constexpr uint8 glassAlpha = 0x4c;      // the glass lies over the graph at about 30 %
}

Envel::Envel()
{
    // Both branches of paint cover the whole area, either with fillAll or with a full-size opaque
    // composite, so the graph can be marked opaque.
    setOpaque (true);
    backgroundImage = EditorPageImages::envelopeBackgroundImage();
    glassImage = EditorImages::lcdGlassImage();
    // The corner points must exist before the first hit test or paint. With the default stage
    // values of 30 they come to a peak at x ≈ 27.3, a plateau from x ≈ 38.7 to 76.5 at y ≈ 58.7,
    // and a release end at x ≈ 87.8.
    rebuildPath();
}

Envel::~Envel() = default;

//==============================================================================
void Envel::setStage (int stage, int value)
{
    // Only stages 0 to 3 exist; any other number leaves the graph untouched.
    if (! isPositiveAndBelow (stage, 4))
        return;

    stageValues[stage] = (float) value;
    rebuildPath();

    // A hidden graph only records that it needs repainting, and the next setShowing call repaints
    // it once.
    if (showing)
        repaint();
    else
        dirty = true;
}

void Envel::setShowing (bool shouldShow)
{
    showing = shouldShow;

    // This repaints on any call while the graph is dirty, whichever way showing is set.
    if (dirty)
    {
        repaint();
        dirty = false;
    }
}

void Envel::rebuildPath()
{
    // Each value step moves a corner by unit (48/127 design units), so 127 steps span 48 units.
    // The plateau always has a fixed width of 100 steps, about 37.8 units, and sustain 127 lifts
    // it to y = 22, just below the peak line at 16.
    const float a = stageValues[0], d = stageValues[1], sustain = stageValues[2], r = stageValues[3];
    const float base = peakY + height;
    const float s = scale;

    points[0] = { originX, base };
    points[1] = { originX + unit * a, peakY };
    points[2] = { points[1].x + unit * d, base - unit * sustain };
    points[3] = { points[2].x + unit * 100.0f, base - unit * sustain };
    points[4] = { points[3].x + unit * r, base };

    outline.clear();
    // The corners stay in design units for hit testing; only the path is scaled to pixels.
    outline.startNewSubPath (points[0] * s);

    for (int i = 1; i < 5; ++i)
        outline.lineTo (points[i] * s);

    outline.closeSubPath();
    // The cached stroke in paintComposite is remade from the new outline on the next paint.
    strokeOutdated = true;
}

int Envel::handleAt (int x, int y) const
{
    const float s = scale;
    const auto fx = (float) x, fy = (float) y;

    // The box reaches handleReach design units beyond left and right and to either side of
    // centreY, and is scaled to pixels. Its edges count as outside.
    const auto within = [&] (float left, float right, float centreY)
    {
        return (left - handleReach) * s < fx && fx < (right + handleReach) * s
            && (centreY - handleReach) * s < fy && fy < (centreY + handleReach) * s;
    };

    // The handles are checked in this order, so where boxes overlap the peak wins over the release
    // end, and both win over the plateau. This matters, for example, when the plateau lies close
    // under the peak with decay 0.
    if (within (points[1].x, points[1].x, points[1].y))
        return 0;

    if (within (points[4].x, points[4].x, points[4].y))
        return 2;

    // The plateau handle covers its whole length, from the end of the decay to the start of the
    // release.
    if (within (points[2].x, points[3].x, points[2].y))
        return 1;

    return -1;
}

//==============================================================================
void Envel::mouseMove (const MouseEvent& e)
{
    setMouseCursor (handleAt (e.x, e.y) >= 0 ? MouseCursor::CrosshairCursor : MouseCursor::NormalCursor);
}

void Envel::mouseDown (const MouseEvent& e)
{
    // A new press starts without a readout and without a drag position.
    readoutShown = false;
    readoutText.clear();
    hasLastDrag = false;

    // A right press only reports itself. It sets no handle, and because readoutShown was cleared
    // above, no drag follows it.
    if (e.mods.isRightButtonDown())
    {
        lastEvent = rightPressEvent;
        sendChangeMessage();
        return;
    }

    activeHandle = handleAt (e.x, e.y);

    // A press away from every handle leaves readoutShown false, so the drags that follow it are
    // ignored.
    if (activeHandle < 0)
        return;

    pressX = e.x;
    pressY = e.y;

    // Drags are measured from these values and from the press position, so rounding never builds
    // up over many small moves.
    for (int i = 0; i < 4; ++i)
        pressValues[i] = stageValues[i];

    readoutShown = true;
}

void Envel::mouseDrag (const MouseEvent& e)
{
    // This guard stops right-button drags and drags that follow a press away from the handles.
    if (e.mods.isRightButtonDown() || ! readoutShown)
        return;

    readoutText = " ";
    bool changed = false;

    // The horizontal move is counted in whole steps of 1.5 pixels at any scale. For example, a
    // pointer 16 pixels right of the press gives round(10.67) = 11, so an attack of 30 becomes 41,
    // clamped to 0..largestTime.
    if (! hasLastDrag || e.x != lastDragX)
    {
        lastDragX = e.x;
        const int n = roundToInt ((float) (e.x - pressX) / pixelsPerStep);
        // Handle 2, the release end, moves stage 3. Handle 1 moves the decay sideways.
        const int stage = activeHandle == 0 ? 0 : activeHandle == 1 ? 1 : 3;
        const auto v = (float) jlimit (0, largestTime, (int) pressValues[stage] + n);

        if (v != stageValues[stage])
        {
            stageValues[stage] = v;
            readoutText = String ((int) v);
            changed = true;
        }
    }

    // Only the plateau moves vertically, and moving up raises the sustain. For example, 9 pixels
    // up from a sustain of 60 gives 66, clamped to 0..largestSustain.
    if (! hasLastDrag || e.y != lastDragY)
    {
        lastDragY = e.y;

        if (activeHandle == 1)
        {
            const int n = roundToInt ((float) (pressY - e.y) / pixelsPerStep);
            const auto v = (float) jlimit (0, largestSustain, (int) pressValues[2] + n);

            if (v != stageValues[2])
            {
                stageValues[2] = v;
                readoutText << " , " << String ((int) v);
                changed = true;
            }
        }
    }

    // After the first drag event, a direction counts only when the pointer moved that way since
    // the previous event.
    hasLastDrag = true;

    // A move that leaves every value unchanged (because it was clamped or was smaller than a step)
    // rebuilds, repaints and reports nothing.
    if (! changed)
        return;

    // Every stage is made a whole number, so the path and the page's (int) readings agree.
    for (auto& v : stageValues)
        v = (float) (int) v;

    rebuildPath();
    repaint();
    // The page learns of the change only through this message, and it reads stageValues itself.
    lastEvent = dragEvent;
    sendChangeMessage();
}

// A release changes nothing: the readout and drag state stay until the next press clears them.
void Envel::mouseUp (const MouseEvent&) {}

//==============================================================================
// Where the context does not scale, the graph is put together in an image of
// its own: the background comes ready-made, and the glass is laid over only
// where it is not clear, with the same blending the renderer uses. Elsewhere
// (a high-density display) everything is drawn directly. Both give the same picture.
void Envel::paint (Graphics& g)
{
    // A physical scale of 1 (within 1e-4) means one logical pixel per device pixel, where the
    // cached composite can be copied straight to the context.
    const bool onPixelGrid = std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) < 1.0e-4f;

    // A zero size would give empty layer images, so that case falls through to direct drawing.
    if (onPixelGrid && getWidth() > 0 && getHeight() > 0)
    {
        paintComposite (g);
        return;
    }

    const float s = scale;
    const auto px = [s] (float v) { return (int) (v * s); };

    g.fillAll (panelColour);
    // The 218 x 73 source is placed at design (4, 5) and stretched by the scale, with px
    // truncating. At scale 1.5, for example, it covers 327 x 109 pixels from (6, 7).
    g.drawImage (backgroundImage, px (4.0f), px (5.0f), px (218.0f), px (73.0f), 0, 0, 218, 73);

    g.setColour (outlineFill);
    g.fillPath (outline);
    g.setColour (strokeColour);
    g.strokePath (outline, PathStrokeType (1.1f, PathStrokeType::mitered, PathStrokeType::butt));

    // The readout is drawn before the glass, so the glass tints it as well.
    paintReadout (g);

    // The glass: the source reaches past the 210 x 66 picture, so it is drawn at its own size times the scale.
    g.setColour (Colours::black.withAlpha (glassAlpha));
    g.drawImage (glassImage, px (4.0f), px (5.0f), px (218.0f), px (73.0f), 0, 0, 218, 73);
}

void Envel::paintReadout (Graphics& g)
{
    // The readout shows only from the first drag after a press on a handle. lastDragX and
    // lastDragY are pixels, so the text sits 5 pixels right of the pointer and never above y 15;
    // its font does not scale.
    if (! (readoutShown && hasLastDrag))
        return;

    g.setFont (Font ("Arial", 11.0f, Font::plain));
    g.setColour (Colours::white);
    g.drawText (readoutText, lastDragX + 5, jmax (lastDragY, 15), (int) (200.0f * scale), (int) (20.0f * scale),
                Justification::left, true);
}

void Envel::prepareLayers()
{
    // The layers are rebuilt only when the size or the scale changes. Changes to the outline or
    // the readout reuse them.
    if (underLayer.getWidth() == getWidth() && underLayer.getHeight() == getHeight() && layerScale == scale)
        return;

    const float s = scale;
    const auto px = [s] (float v) { return (int) (v * s); };
    const int w = getWidth(), h = getHeight();

    layerScale = s;

    // The under layer is RGB with no alpha, in the same format and size as composite, so its rows
    // can be copied byte for byte.
    underLayer = Image (Image::RGB, w, h, false);
    {
        Graphics g (underLayer);
        g.fillAll (panelColour);
        g.drawImage (backgroundImage, px (4.0f), px (5.0f), px (218.0f), px (73.0f), 0, 0, 218, 73);
    }

    // The glass layer starts cleared, so every pixel the glass does not reach has alpha 0 and
    // falls outside every run.
    glassLayer = Image (Image::ARGB, w, h, true);
    {
        Graphics g (glassLayer);
        g.drawImage (glassImage, px (4.0f), px (5.0f), px (218.0f), px (73.0f), 0, 0, 218, 73);
    }

    glassRuns.clearQuick();
    const Image::BitmapData glass (glassLayer, Image::BitmapData::readOnly);

    // Each row is split into runs of pixels that are not clear, and each run is stored as a
    // rectangle one pixel high. For example, a row with alphas 0,0,9,9,9,0,9 gives runs at x 2
    // (width 3) and x 6 (width 1).
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w;)
        {
            while (x < w && glass.getPixelColour (x, y).getAlpha() == 0)
                ++x;

            const int start = x;

            while (x < w && glass.getPixelColour (x, y).getAlpha() != 0)
                ++x;

            if (x > start)
                glassRuns.add ({ start, y, x - start, 1 });
        }
    }

    // The composite's contents do not matter here, because every paint overwrites them from the
    // under layer.
    composite = Image (Image::RGB, w, h, false);
}

void Envel::paintComposite (Graphics& g)
{
    prepareLayers();

    {
        const Image::BitmapData from (underLayer, Image::BitmapData::readOnly);
        const Image::BitmapData to (composite, Image::BitmapData::writeOnly);

        // The copy goes row by row because each row is reached through its own line pointer. Each
        // row is width times pixelStride bytes in both images.
        for (int y = 0; y < to.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (to.width * to.pixelStride));
    }

    // The stroke outline is made once per change and then filled as a shape, in place of the
    // strokePath used in the other branch.
    if (strokeOutdated)
    {
        outlineStroke.clear();
        PathStrokeType (1.1f, PathStrokeType::mitered, PathStrokeType::butt).createStrokedPath (outlineStroke, outline);
        strokeOutdated = false;
    }

    {
        Graphics cg (composite);
        cg.setColour (outlineFill);
        cg.fillPath (outline);
        cg.setColour (strokeColour);
        cg.fillPath (outlineStroke);
        paintReadout (cg);
    }

    {
        // The renderer's own blend for an image drawn in a colour of this alpha.
        const auto extraAlpha = (uint32) ((255 * ((int) glassAlpha + 1)) >> 8);
        const Image::BitmapData glass (glassLayer, Image::BitmapData::readOnly);
        const Image::BitmapData to (composite, Image::BitmapData::readWrite);

        // Only the run pixels are blended, each with the glass pixel at the same position, at
        // level extraAlpha, which is (255 × 77) >> 8 = 76 for glassAlpha 0x4c.
        for (const auto& run : glassRuns)
        {
            auto* dest = reinterpret_cast<PixelRGB*> (to.getPixelPointer (run.getX(), run.getY()));
            const auto* src = reinterpret_cast<const PixelARGB*> (glass.getPixelPointer (run.getX(), run.getY()));

            for (int i = 0; i < run.getWidth(); ++i)
                addBytesToPointer (dest, i * to.pixelStride)->blend (*addBytesToPointer (src, i * glass.pixelStride), extraAlpha);
        }
    }

    // The composite covers the whole component.
    g.drawImageAt (composite, 0, 0);
}

void Envel::resized()
{
    // The path is in pixels of the current scale, and the page sets scale before giving new
    // bounds, so this rebuild picks up the new scale.
    rebuildPath();
}
