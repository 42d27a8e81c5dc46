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

    displayedValue = 0;
}

void QelCont::setOpaqueBackground()
{
    fillBackground = true;
    setOpaque (true);
    backgroundColour = panelColour;
}

void QelCont::setScale (float s)
{
    scale = s;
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
    setBounds (px (designX, scale), px (designY, scale), px (designW, scale), px (designH, scale));
}

//==============================================================================
int QelCont::knobFrameFor (int value, int min, int max)
{
    const double r = (double) (max - min);

    if (r <= 0.0)
        return 0;

    const double k = (double) (jlimit (min, max, value) - min);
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

    if (showing)
        repaint();
    else
        dirty = true;
}

void QelCont::invalidateValue()
{
    displayedValue = -1;
}

void QelCont::setShowing (bool shouldShow)
{
    showing = shouldShow;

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

    if (v == displayedValue)
        return;

    processor->setProgramParameter (paramIndex, v, false, true);
}

void QelCont::toggle()
{
    processor->setProgramParameter (paramIndex, displayedValue == 0 ? 1 : 0, false, true);
}

PopupMenu QelCont::makeValueMenu() const
{
    PopupMenu menu;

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
void QelCont::paint (Graphics& g)
{
    const float s = scale;

    if (fillBackground)
        g.fillAll (backgroundColour);

    switch (style)
    {
        case QelContStyle::valueList:     paintValueList (g, s); break;
        case QelContStyle::smallSwitch:   paintSwitch (g, s, false); break;
        case QelContStyle::knob:          paintKnob (g, s); break;
        case QelContStyle::centredSwitch: paintSwitch (g, s, true); break;
        default:                          break;
    }
}

void QelCont::paintValueList (Graphics& g, float s)
{
    const int w = width, h = height;

    g.drawImage (listField, 0, 0, px (200.0f, s), px (18.0f, s), 0, 0, 200, 18);
    g.drawImage (listArrow, px ((float) (w - 14), s), 0, px (14.0f, s), px (18.0f, s), 0, 0, 14, 18);
    g.drawImage (listLabel, 0, 0, px ((float) w, s), px (18.0f, s), 0, 0, 100, 17);

    g.setFont (arial (12.0f * s));
    g.setColour (listTextColour);
    g.drawText (valueText, px (4.0f, s), 0, px ((float) w, s), px (20.0f, s), Justification::centred, true);

    g.setColour (Colours::white);
    g.drawText (label, 0, px (10.0f, s), px ((float) w, s), px ((float) h, s), Justification::centred, true);
}

void QelCont::paintSwitch (Graphics& g, float s, bool centred)
{
    const int w = width, h = height;
    const int x0 = centred ? px ((float) ((w - 37) / 2), s) : 0;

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

    g.setFont (arial (12.0f * s));
    g.setColour (Colours::white);

    if (centred)
        g.drawText (label, 0, px (10.0f, s), px ((float) w, s), px ((float) h, s), Justification::centred, true);
    else
        g.drawText (label, px (36.0f, s), 0, px ((float) w, s), px ((float) h, s), Justification::left, true);
}

void QelCont::paintKnob (Graphics& g, float s)
{
    const int w = width, h = height;
    const int frame = jlimit (0, EditorPageImages::knobFrameCount - 1, knobFrame);

    g.drawImage (knobStrip, px ((float) (w / 2 - 15), s), 0, px (50.0f, s), px (50.0f, s),
                 EditorPageImages::knobFramePitch * frame, 0,
                 EditorPageImages::knobFrameSize, EditorPageImages::knobFrameSize);

    g.setColour (Colours::white);
    g.setFont (arial (11.0f * s));
    g.drawText (valueText, 0, px (9.0f, s), px ((float) w, s), px ((float) h, s), Justification::centred, true);

    g.setFont (arial (12.0f * s));
    g.drawText (label, 0, px (21.0f, s), px ((float) w, s), px ((float) h, s), Justification::centred, true);
}
