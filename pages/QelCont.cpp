/*
 * Draws and edits one program parameter as a value list, an LED switch or a filmstrip knob.
 * Left-button and wheel input only send values to the processor, through setValueFromUser, toggle
 * or the value menu, and a right press is reported to listeners. What is drawn changes only
 * through setDisplayedValue or showValue. A hidden control records a change as dirty, and
 * setShowing turns it into one repaint. Painting reuses a cached static layer, laid-out value text
 * and prescaled knob frames, each rebuilt when its size, scale or text changes.
 */
#include "pages/QelCont.h"
#include "pages/EditorPageImages.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"
#include <cmath>

using namespace juce;

namespace
{
    constexpr int rightPressCode = 100;
    const Colour panelColour (0xff363a3f);
    const Colour listTextColour (0xffb6fffd);
    const Colour ledGlowColour (0x33814141);

    // Products of design units and the scale are truncated to whole pixels.
    int px (float designUnits, float s)   { return (int) (designUnits * s); }

    Font arial (float height)             { return Font ("Arial", height, Font::plain); }
}

QelCont::QelCont (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
}

QelCont::~QelCont() = default;

//==============================================================================
void QelCont::setup (int newParamIndex, const String& name, int x, int y, int w, int h,
                     int min, int max, int newStyle, int newDisplayType)
{
    paramIndex = newParamIndex;
    label = name;
    designX = (float) x;
    // Design bounds sit 16 units above the given y, and setPosition applies the same shift.
    designY = (float) (y - 16);
    designW = (float) w;
    designH = (float) h;
    width = w;
    height = h;
    minimum = min;
    maximum = max;
    style = newStyle;
    displayType = newDisplayType;

    setBounds (x, y - 16, w, h);
    // Clearing the cached layer and marking the text layout stale makes the next paint rebuild
    // both for the new label, size and look.
    staticLayer = {};
    valueLayoutOutdated = true;

    switch (style)
    {
        case QelContStyle::knob:
            knobStrip = EditorPageImages::knobStripImage();
            knobFrame = 0;
            knobRange = max - min;
            break;

        case QelContStyle::valueList:
            listField = EditorPageImages::listFieldImage();
            listArrow = EditorPageImages::listArrowImage();
            listLabel = EditorPageImages::listLabelImage();
            break;

        case QelContStyle::smallSwitch:
        case QelContStyle::centredSwitch:
            switchStrip = EditorPageImages::switchStripImage();
            break;

        default:
            break;
    }

    // After setup the shown value is 0, so a first setDisplayedValue whose clamped value is 0 is
    // dropped, text included, unless invalidateValue runs first.
    displayedValue = 0;
}

void QelCont::setOpaqueBackground()
{
    fillBackground = true;
    // The cached layer is cleared so that it is rebuilt as an opaque RGB image filled with the
    // panel colour.
    staticLayer = {};
    setOpaque (true);
    backgroundColour = panelColour;
}

void QelCont::setScale (float s)
{
    scale = s;
    // The value text's font size depends on the scale, so its layout must be redone.
    valueLayoutOutdated = true;
    applyScaledBounds();
}

void QelCont::setPosition (int x, int y)
{
    designX = (float) x;
    designY = (float) (y - 16);
    applyScaledBounds();
}

void QelCont::applyScaledBounds()
{
    // Each edge is truncated separately, so at scale 1.5 a design x of 11 gives 16, not 16.5.
    setBounds (px (designX, scale), px (designY, scale), px (designW, scale), px (designH, scale));
}

//==============================================================================
int QelCont::knobFrameFor (int value, int min, int max)
{
    const double r = (double) (max - min);

    // An empty or inverted range shows frame 0, which also keeps the formula below from dividing
    // by zero.
    if (r <= 0.0)
        return 0;

    const double k = (double) (jlimit (min, max, value) - min);
    // This is 290 × k / r spread over 5.35 per frame. With min 0 and max 127, value 64 gives 146.1
    // / 5.35 = 27.3, frame 27, and value 127 gives 54.2, clamped and rounded to 54.
    const double f = (290.0 - (r - k) * (290.0 / r)) / 5.35;

    // The strip has 55 frames: whatever the value, a whole knob is drawn.
    return (int) std::nearbyint (jlimit (0.0, 54.0, f));
}

void QelCont::setDisplayedValue (int value, const String& text)
{
    value = jmax (jmin (value, maximum), minimum);

    if (value == displayedValue)
        return;

    displayedValue = value;

    if (style == QelContStyle::knob)
        knobFrame = knobFrameFor (value, minimum, maximum);

    valueText = text;
    valueLayoutOutdated = true;

    if (showing)
        repaint();
    else
        dirty = true;
}

void QelCont::showValue (int value)
{
    if (jmax (jmin (value, maximum), minimum) != displayedValue)
        setDisplayedValue (value, ParDes::valueText (displayType, value));
}

void QelCont::invalidateValue()
{
    // -1 differs from every clamped value unless -1 lies within minimum..maximum, so the next
    // update is not skipped as a repeat.
    displayedValue = -1;
}

void QelCont::setShowing (bool shouldShow)
{
    showing = shouldShow;

    // A pending repaint is flushed on any call, whether the control is being shown or hidden.
    if (dirty)
    {
        repaint();
        dirty = false;
    }
}

//==============================================================================
void QelCont::setValueFromUser (int v)
{
    v = jmax (jmin (v, maximum), minimum);

    // A drag maps many pixels to one value, and this check keeps each of them from sending the
    // same value again.
    if (v == displayedValue)
        return;

    // The third argument, false, leaves the edit's gesture open, unlike the value menu's choice.
    processor->setProgramParameter (paramIndex, v, false, true);
}

void QelCont::toggle()
{
    processor->setProgramParameter (paramIndex, displayedValue == 0 ? 1 : 0, false, true);
}

PopupMenu QelCont::makeValueMenu() const
{
    PopupMenu menu;

    // Items run from 0, not from minimum, and each id is value + 1 because a PopupMenu result of 0
    // means the menu was dismissed.
    for (int v = 0; v <= maximum; ++v)
    {
        const auto text = ParDes::valueText (displayType, v);

        if (text != "*/*")
            menu.addItem (v + 1, text, true, false);
    }

    return menu;
}

void QelCont::showValueMenu()
{
    auto& state = processor->getState();

    ParDes::runMenu (state.getMenuRunner(), makeValueMenu(), PopupMenu::Options().withTargetComponent (this),
                     [safeThis = SafePointer<QelCont> (this)] (int itemId)
                     {
                         // A dismissed menu, or a control gone with its page, changes nothing.
                         if (safeThis == nullptr || itemId <= 0)
                             return;

                         safeThis->processor->setProgramParameter (safeThis->paramIndex, itemId - 1, true, true);
                     });
}

void QelCont::addListener (QelContListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

//==============================================================================
void QelCont::mouseDown (const MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        dragging = false;

        // Listeners are called from the last added to the first, and dragging is cleared so that a
        // right-button drag moves no knob.
        for (int i = listeners.size(); --i >= 0;)
            if (auto* listener = listeners[i])
                listener->qelContEvent (rightPressCode, paramIndex, section);

        return;
    }

    pressX = e.x;
    pressY = e.y;
    const float s = scale;

    switch (style)
    {
        case QelContStyle::valueList:
            // Only the top 18 design rows arm the menu; mouseUp opens it only if the release lands
            // there too.
            if ((float) e.y < 18.0f * s)
                menuArmed = true;
            break;

        case QelContStyle::smallSwitch:
            if ((float) e.x < 25.0f * s)
                toggle();
            break;

        case QelContStyle::knob:
            dragStartValue = displayedValue;
            dragging = true;
            break;

        case QelContStyle::centredSwitch:
        {
            // The hit band is the 20 design units centred in the width: width 60 gives d = 20, so
            // presses strictly between 20·s and 40·s toggle.
            const int d = (width - 20) / 2;

            if ((float) d * s < (float) e.x && (float) e.x < (float) (d + 20) * s)
                toggle();
            break;
        }

        default:
            break;
    }
}

void QelCont::mouseDrag (const MouseEvent& e)
{
    if (! dragging || style != QelContStyle::knob)
        return;

    // Ranges with a maximum below 15 need 15 pixels per step, so with max 10, moving 30 pixels
    // right adds 2; other ranges move one per pixel. Moving up adds, and each axis is divided
    // separately with truncation toward zero, so 14 pixels each way adds nothing.
    const int divisor = maximum < 15 ? 15 : 1;
    setValueFromUser ((e.x - pressX) / divisor - (e.y - pressY) / divisor + dragStartValue);
}

void QelCont::mouseUp (const MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (style == QelContStyle::valueList && menuArmed && (float) e.y < 18.0f * scale)
        showValueMenu();

    dragging = false;
    menuArmed = false;
}

void QelCont::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    if (wheel.deltaY > 0.0f)
        setValueFromUser (displayedValue + 1);
    else if (wheel.deltaY < 0.0f)
        setValueFromUser (displayedValue - 1);
}

//==============================================================================
// A control keeps what does not change with the value (background, list field
// and overlay, label) in an image of its own size, and a knob draws its frame
// from strip frames shrunk to the drawn size once; so a value change repaints
// with untransformed image copies and at most one line of text. Where the
// context scales (a high-density display) everything is drawn directly. Both
// ways give the same picture: the label never overlaps the parts drawn after it.
void QelCont::paint (Graphics& g)
{
    const float s = scale;
    // A physical scale of 1 means the cached layer and prescaled frames map pixel for pixel; any
    // other factor draws everything through the context.
    const bool onPixelGrid = std::abs (g.getInternalContext().getPhysicalPixelScaleFactor() - 1.0f) < 1.0e-4f;

    if (style == QelContStyle::none)
    {
        paintBackground (g, s);
        return;
    }

    if (onPixelGrid)
        g.drawImageAt (getStaticLayer(), 0, 0);
    else
        paintBackground (g, s);

    switch (style)
    {
        case QelContStyle::knob:
            paintKnobFrame (g, s, onPixelGrid);
            paintValueText (g, s);
            break;

        case QelContStyle::valueList:
            paintValueText (g, s);
            break;

        case QelContStyle::smallSwitch:
        case QelContStyle::centredSwitch:
            paintSwitch (g, s, style == QelContStyle::centredSwitch);
            break;

        default:
            break;
    }

    // Off the pixel grid the label is drawn last; on it, the label is already part of the static
    // layer.
    if (! onPixelGrid)
        paintLabel (g, s);
}

const Image& QelCont::getStaticLayer()
{
    // A cleared layer has width 0, so for any non-empty control the size check rebuilds it.
    if (staticLayer.getWidth() != getWidth() || staticLayer.getHeight() != getHeight() || staticLayerScale != scale)
    {
        staticLayerScale = scale;
        // Opaque controls fill every pixel, so RGB is enough; otherwise the cleared ARGB image
        // keeps the unpainted parts transparent.
        staticLayer = Image (fillBackground ? Image::RGB : Image::ARGB, jmax (1, getWidth()), jmax (1, getHeight()), true);
        Graphics g (staticLayer);
        paintBackground (g, scale);
        paintLabel (g, scale);
    }

    return staticLayer;
}

void QelCont::paintBackground (Graphics& g, float s)
{
    if (fillBackground)
        g.fillAll (backgroundColour);

    if (style == QelContStyle::valueList)
    {
        const int w = width;
        // Source rectangles are the images' own sizes (200 × 18, 14 × 18, 100 × 17), scaled to the
        // drawn size; the arrow sits at the field's right end, at w - 14.
        g.drawImage (listField, 0, 0, px (200.0f, s), px (18.0f, s), 0, 0, 200, 18);
        g.drawImage (listArrow, px ((float) (w - 14), s), 0, px (14.0f, s), px (18.0f, s), 0, 0, 14, 18);
        g.drawImage (listLabel, 0, 0, px ((float) w, s), px (18.0f, s), 0, 0, 100, 17);
    }
}

void QelCont::paintLabel (Graphics& g, float s)
{
    const int w = width, h = height;
    g.setColour (Colours::white);
    g.setFont (arial (12.0f * s));

    switch (style)
    {
        case QelContStyle::knob:
            g.drawText (label, 0, px (21.0f, s), px ((float) w, s), px ((float) h, s), Justification::centred, true);
            break;

        case QelContStyle::valueList:
        case QelContStyle::centredSwitch:
            g.drawText (label, 0, px (10.0f, s), px ((float) w, s), px ((float) h, s), Justification::centred, true);
            break;

        case QelContStyle::smallSwitch:
            g.drawText (label, px (36.0f, s), 0, px ((float) w, s), px ((float) h, s), Justification::left, true);
            break;

        default:
            break;
    }
}

void QelCont::paintValueText (Graphics& g, float s)
{
    const int w = width, h = height;
    const auto area = style == QelContStyle::knob
                        ? Rectangle<int> (0, px (9.0f, s), px ((float) w, s), px ((float) h, s))
                        : Rectangle<int> (px (4.0f, s), 0, px ((float) w, s), px (20.0f, s));

    // With no text, or a repaint that misses the text area, the layout is neither built nor drawn.
    if (valueText.isEmpty() || ! g.clipRegionIntersects (area))
        return;

    if (valueLayoutOutdated)
    {
        const auto font = arial ((style == QelContStyle::knob ? 11.0f : 12.0f) * s);
        const auto a = area.toFloat();

        valueLayout.clear();
        // The layout is built in component coordinates and reused until setDisplayedValue, setup
        // or setScale marks it stale. A text wider than the area is curtailed with an ellipsis.
        valueLayout.addCurtailedLineOfText (font, valueText, 0.0f, 0.0f, a.getWidth(), true);
        valueLayout.justifyGlyphs (0, valueLayout.getNumGlyphs(), a.getX(), a.getY(), a.getWidth(), a.getHeight(),
                                   Justification::centred);
        valueLayoutOutdated = false;
    }

    g.setColour (style == QelContStyle::knob ? Colours::white : listTextColour);
    valueLayout.draw (g);
}

void QelCont::paintKnobFrame (Graphics& g, float s, bool onPixelGrid)
{
    const int frame = jlimit (0, EditorPageImages::knobFrameCount - 1, knobFrame);
    const int x = px ((float) (width / 2 - 15), s), size = px (50.0f, s);

    if (! onPixelGrid)
    {
        // Off the grid, the frame is cut from the original strip at frame × pitch and scaled by
        // the context.
        g.drawImage (knobStrip, x, 0, size, size, EditorPageImages::knobFramePitch * frame, 0,
                     EditorPageImages::knobFrameSize, EditorPageImages::knobFrameSize);
        return;
    }

    if (size <= 0)
        return;

    // The scaled strip is rebuilt only when the drawn size changes, with the panel colour baked in
    // for opaque controls; its frames then sit size pixels apart.
    if (knobFrames.getHeight() != size)
    {
        knobFrames = EditorPageImages::knobFramesAtSize (size, fillBackground ? backgroundColour : Colours::transparentBlack);
        knobContent = EditorPageImages::knobFrameContent (knobFrames);
    }

    // Only the part that holds the knob: the rest of the frame is background.
    const auto c = knobContent;
    g.drawImage (knobFrames, x + c.getX(), c.getY(), c.getWidth(), c.getHeight(),
                 size * frame + c.getX(), c.getY(), c.getWidth(), c.getHeight());
}

void QelCont::paintSwitch (Graphics& g, float s, bool centred)
{
    const int w = width;
    const int x0 = centred ? px ((float) ((w - 37) / 2), s) : 0;

    // Source x 0 of the strip shows the off state and source x 36 shows on; values other than 0
    // and 1 draw no switch.
    if (displayedValue == 0)
    {
        g.drawImage (switchStrip, x0, 0, px (37.0f, s), px (20.0f, s), 0, 0, 37, 20);
    }
    else if (displayedValue == 1)
    {
        g.drawImage (switchStrip, x0, 0, px (37.0f, s), px (20.0f, s), 36, 0, 37, 20);
        g.setColour (ledGlowColour);
        g.fillEllipse ((float) x0, 0.0f, (float) px (centred ? 36.0f : 37.0f, s), (float) px (20.0f, s));
    }
}
