/*
 * Shows and edits one sequencer track: each step is a column with a strip button and, for ordinary
 * values, a bar topped by a value or note label. Values arrive through setStep and setSteps. The
 * strip button and drags send to parameter firstParameter + numSteps × trackIndex + step and wait
 * for the value to come back, while the wheel also updates the step at once. setLayout and
 * setScale fix the pixel geometry that stepAt, columnBounds and painting share.
 */
#include "pages/SeqClass.h"
#include "editor/EditorImages.h"
#include "pages/SequencerImages.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    const Colour gridColour (0xff404040);
    const Colour barFill (0x252287a0);
    const Colour labelPlain (0xff4797ee);
    const Colour labelOuter (0xff0d0d0d);
    const Colour labelEdge (0xff0000ff);
    const Colour labelFill (0xff133254);
    const Colour buttonInner (0xff565656);
    const Colour buttonEdge (0xff4e4e4e);
    const Colour buttonTextNormal (0xff007777);
    const Colour buttonTextLit (0xff00ffff);

    // Quarter tones: the even values are the whole semitones.
    const char* const quarterToneNames[24] =
    {
        "C", "C+", "C#", "C#+", "D", "D+", "D#", "D#+", "E", "E+", "F", "F+",
        "F#", "F#+", "G", "G+", "G#", "G#+", "A", "A+", "A#", "A#+", "B", "B+"
    };

    // A one-pixel frame, a second one inside it, and the inner frame's bottom
    // and right edges in a third colour.
    void drawBevelledFrame (Graphics& g, Rectangle<int> area, Colour outer, Colour inner, Colour edge)
    {
        g.setColour (outer);
        g.drawRect (area, 1);

        const auto in = area.reduced (1);

        // Areas of two pixels or less in either direction get only the outer frame.
        if (in.isEmpty())
            return;

        g.setColour (inner);
        g.drawRect (in, 1);

        g.setColour (edge);
        g.fillRect (in.getX(), in.getBottom() - 1, in.getWidth(), 1);
        g.fillRect (in.getRight() - 1, in.getY(), 1, in.getHeight());
    }
}

SeqClass::SeqClass (RavlexAudioProcessor& processorToUse, int track)
    : trackIndex (track), processor (&processorToUse)
{
    for (int i = 0; i < numSteps; ++i)
        labelTexts.add ({});

    sequencerTrackImage = SequencerImages::sequencerTrackImage();
    lcdGlassImage = EditorImages::lcdGlassImage();

    setOpaque (true);
    setMouseCursor (MouseCursor::CrosshairCursor);
}

SeqClass::~SeqClass() = default;

void SeqClass::addListener (SeqClassListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (listener);
}

//==============================================================================
void SeqClass::setLayout (int x, int y, int w, int h)
{
    designRect = { x, y, w, h };
    applyLayout();
}

void SeqClass::setScale (float s)
{
    scale = s;
    applyLayout();
}

void SeqClass::applyLayout()
{
    scaledRect = designRect.toFloat() * scale;
    // Column width is truncated, so stepAt, columnBounds and the bars all share one whole-pixel
    // pitch.
    stepWidth = (int) (scaledRect.getWidth() / (float) numSteps);
    xFactor = scaledRect.getWidth() / designWidth;
    yFactor = scaledRect.getHeight() / designHeight;

    setBounds ((int) scaledRect.getX(), (int) scaledRect.getY(),
               (int) scaledRect.getWidth(), (int) scaledRect.getHeight());
}

void SeqClass::resized() {}

//==============================================================================
void SeqClass::setStep (int step, int value)
{
    if (! isPositiveAndBelow (step, numSteps))
        return;

    // Out-of-range steps are ignored and values are clamped to 0..offValue. An unchanged value
    // repaints nothing, and a change repaints only its column.
    value = jlimit (0, offValue, value);

    if (value == stepValues[step])
        return;

    stepValues[step] = value;
    repaint (columnBounds (step));
}

void SeqClass::setSteps (const uint8* bytes)
{
    if (bytes == nullptr)
        return;

    for (int i = 0; i < numSteps; ++i)
    {
        // bytes must hold numSteps entries, and each is capped at offValue.
        const int value = jmin ((int) bytes[i], offValue);
        stepValues[i] = value;
        lastDragValues[i] = value;
    }

    repaint();
}

void SeqClass::setDestination (int destination)
{
    // Destinations 1 to 3 label bars with note names and any other with the number; a repaint
    // follows only a switch between the two.
    const bool pitch = destination == 1 || destination == 2 || destination == 3;

    if (pitch == noteDisplay)
        return;

    noteDisplay = pitch;
    repaint();
}

void SeqClass::requestSolo()
{
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->seqTrackEvent (soloRequest, trackIndex, 0);
}

void SeqClass::sendStep (int step, int value, bool endGestureNow)
{
    // Each track owns numSteps consecutive parameters: track 2, step 5 is firstParameter + 2 ×
    // numSteps + 5.
    processor->setProgramParameter (firstParameter + numSteps * trackIndex + step, value, endGestureNow, true);
}

//==============================================================================
String SeqClass::noteName (int value)
{
    value = jmax (0, value);
    // There are two names per semitone, so value 50 gives index 2, C#, in octave 2: C#2; 49 gives
    // C+2. Negative input is read as 0.
    return String (quarterToneNames[value % 24]) + String (value / 24);
}

int SeqClass::quantized (int value, bool quantizing) noexcept
{
    value = jlimit (0, offValue, value);

    // Only the note values snap to semitones: "RST" and "OFF" stay what they are.
    if (quantizing && value <= highestNote && (value & 1) != 0)
        --value;

    return value;
}

int SeqClass::stepAt (int x) const noexcept
{
    if (stepWidth <= 0)
        return -1;

    // Bounds are strict, so a pixel on a column edge belongs to no step: with stepWidth 20, x 20
    // gives -1 and x 21 gives step 1.
    for (int k = 0; k < numSteps; ++k)
        if (x > k * stepWidth && x < (k + 1) * stepWidth)
            return k;

    return -1;
}

Rectangle<int> SeqClass::columnBounds (int step) const noexcept
{
    return { step * stepWidth, 0, stepWidth, getHeight() };
}

//==============================================================================
void SeqClass::mouseDown (const MouseEvent& e)
{
    dragArmed = false;

    // In sizeMode 2 any press only asks the listeners for solo.
    if (sizeMode == 2)
    {
        requestSolo();
        return;
    }

    currentStep = stepAt (e.x);

    if (currentStep < 0)
        return;

    const int step = currentStep;

    if ((float) e.y < 15.0f * yFactor)
    {
        // The strip button cycles the step through its value, "RST" and "OFF".
        const int shown = stepValues[step];

        // The new state is only sent, not shown; the column repaints when the processor's value
        // comes back through setStep. Leaving OFF restores the value saved on entering RST,
        // snapped when quantizing.
        if (shown == resetValue)
        {
            pendingValues[step] = quantized (offValue, quantize);
        }
        else if (shown == offValue)
        {
            pendingValues[step] = quantized (savedValues[step], quantize);
        }
        else
        {
            savedValues[step] = shown;
            pendingValues[step] = resetValue;
        }

        sendStep (step, pendingValues[step], true);
        return;
    }

    // Below the strip a press only arms a drag. Every drag starts afresh, so
    // it also sends values that a step held before a wheel, button or
    // synthesizer change.
    dragArmed = true;

    for (auto& v : lastDragValues)
        v = -1;
}

void SeqClass::mouseDrag (const MouseEvent& e)
{
    if (! dragArmed || yFactor <= 0.0f)
        return;

    // Design y 23 gives 125 and design y 148 gives 0: the special values cannot be drawn.
    const int value = jlimit (0, highestNote, (int) (125.0f - ((float) e.y / yFactor - 23.0f)));

    int step = currentStep;

    // In penMode 1 the drag follows the pointer across columns; otherwise it keeps editing the
    // pressed column.
    if (penMode == 1)
    {
        step = stepAt (e.x);
        currentStep = step;
    }

    if (! isPositiveAndBelow (step, numSteps))
        return;

    // The dedupe works per step on the raw value, so pixels that map to one value send it once;
    // the gesture stays open.
    if (value == lastDragValues[step])
        return;

    lastDragValues[step] = value;
    pendingValues[step] = quantized (value, quantize);
    sendStep (step, pendingValues[step], false);
}

void SeqClass::mouseUp (const MouseEvent&) {}

void SeqClass::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    currentStep = stepAt (e.x);

    if (currentStep < 0 || wheel.deltaY == 0.0f)
        return;

    const int step = currentStep;
    const int increment = quantize ? 2 : 1;
    // Unlike a drag, the wheel updates the shown step at once and then sends it. Quantizing steps
    // by 2, so 51 + 2 = 53 is stored as 52.
    const int target = stepValues[step] + (wheel.deltaY > 0.0f ? increment : -increment);

    if (target < 0 || target > offValue)
        return;

    stepValues[step] = quantized (target, quantize);
    repaint (columnBounds (step));
    sendStep (step, stepValues[step], false);
}

//==============================================================================
void SeqClass::paint (Graphics& g)
{
    const float W = scaledRect.getWidth(), H = scaledRect.getHeight();
    const float xf = xFactor, yf = yFactor;

    const int w = (int) W, h = (int) H;
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The stretched background is cached at physical pixel size and rebuilt only when that size
    // changes, so each paint copies it without rescaling the source.
    const int cacheW = roundToInt ((float) w * pixelScale), cacheH = roundToInt ((float) h * pixelScale);

    if (cacheW > 0 && cacheH > 0 && (stretchedBackground.getWidth() != cacheW || stretchedBackground.getHeight() != cacheH))
    {
        stretchedBackground = Image (Image::RGB, cacheW, cacheH, true);
        Graphics cacheGraphics (stretchedBackground);
        cacheGraphics.drawImage (sequencerTrackImage, 0, 0, cacheW, cacheH,
                                 0, 0, sequencerTrackImage.getWidth(), sequencerTrackImage.getHeight());
    }

    if (stretchedBackground.isValid())
        g.drawImage (stretchedBackground, 0, 0, w, h, 0, 0, cacheW, cacheH);

    g.setColour (gridColour);
    const int lineX = (int) (3.0f * xf);
    const int lineW = (int) (W - 9.0f * xf);

    // sizeMode 1 draws a fine grid, with lines every 3 design units from 12 to 177 plus one
    // vertical line per column; other modes draw six lines, 24 units apart.
    if (sizeMode == 1)
    {
        for (int k = 12; k <= 177; k += 3)
            g.fillRect (lineX, (int) ((float) k * yf + 4.0f * yf), lineW, 1);

        const int top = (int) (30.0f * xf);

        for (int i = 0; i < numSteps; ++i)
            g.fillRect ((int) ((float) (i * stepWidth) + (float) stepWidth / 2.0f + 2.0f * xf), top, 1, getHeight() - top);
    }
    else
    {
        for (int k = 24; k <= 144; k += 24)
            g.fillRect (lineX, (int) ((float) k * yf + 4.0f * yf), lineW, 1);
    }

    // Only the columns that the repaint reaches (one for an incoming step).
    const auto clip = g.getClipBounds();

    for (int i = 0; i < numSteps; ++i)
        if (clip.intersects (columnBounds (i).expanded (1, 0)))
            paintStep (g, i);
}

void SeqClass::paintStep (Graphics& g, int i)
{
    const float W = scaledRect.getWidth(), H = scaledRect.getHeight();
    const float xf = xFactor, yf = yFactor;
    const int e = (int) (W / 16.0f - 2.0f * xf);
    const int h13 = (int) (13.0f * yf);
    const int v = stepValues[i];

    paintStripButton (g, { i * stepWidth + 1, (int) (2.0f * yf), e, h13 }, v);

    // RST and OFF show only the lit strip button, with no bar or label.
    if (v == resetValue || v == offValue)
        return;

    // The label height scales with highestNote - v over 125 units. At v = highestNote and yFactor
    // 1 the label top is 17, and the bar starts 13 lower, at 30.
    const int labelTop = (int) ((float) (int) ((float) (highestNote - v) * (H - 30.0f * yf) / 125.0f) + 17.0f * yf);
    const int barTop = h13 + labelTop;
    const int barX = (int) ((float) (i * stepWidth) + xf);
    // The bar ends 5 design units above the bottom; a non-positive height or width draws no bar.
    const int barHeight = (int) (H - (float) barTop - (float) (int) (5.0f * yf));

    if (barHeight > 0 && e > 0)
    {
        g.setColour (barFill);
        g.fillRect (barX, barTop, e, barHeight);
        g.setColour (Colours::black);
        g.drawRect (barX, barTop, e, barHeight, 1);
    }

    // The label text is rebuilt on every paint of the column, so a destination change shows at the
    // next repaint.
    labelTexts.set (i, noteDisplay ? noteName (v) : String (v));
    paintValueLabel (g, { barX, labelTop, e, h13 }, labelTexts[i]);
}

void SeqClass::paintStripButton (Graphics& g, Rectangle<int> area, int value) const
{
    if (area.isEmpty())
        return;

    drawBevelledFrame (g, area, labelOuter, buttonInner, buttonEdge);

    g.setColour (value == resetValue || value == offValue ? buttonTextLit : buttonTextNormal);
    g.setFont (Font ("Arial", 11.0f * xFactor, Font::plain));
    // Ordinary values show a dim RST; the text turns bright and reads OFF or RST when the step
    // holds that state.
    g.drawText (value == offValue ? "OFF" : "RST", area, Justification::centred, false);
}

void SeqClass::paintValueLabel (Graphics& g, Rectangle<int> area, const String& text) const
{
    if (area.isEmpty())
        return;

    // Thumbnails at small editor sizes: a plain box.
    if (xFactor < 0.2f)
    {
        g.setColour (labelPlain);
        g.fillRect (area);
        return;
    }

    drawBevelledFrame (g, area, labelOuter, labelPlain, labelEdge);

    g.setColour (labelFill);
    g.fillRect (area.reduced (2));

    g.setColour (Colours::white);
    g.setFont (Font ("Arial", 11.0f * xFactor, Font::plain));
    g.drawText (text, area, Justification::centred, false);
}
