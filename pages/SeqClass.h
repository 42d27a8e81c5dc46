#pragma once

#include "pages/SeqClassListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// One track of the synthesizer's step sequencer: 16 steps, step k of track t
// being program parameter 120 + 16 t + k. A step holds a value 0 to 125, or
// 126 ("RST") or 127 ("OFF"). The track draws its steps as bars with a value
// label on top over a background picture, with a row of small "RST"/"OFF"
// buttons along its top, and edits them by dragging (as sliders or with a
// pen), by the mouse wheel and by those buttons.
//
// Every edit goes to RavlexAudioProcessor::setProgramParameter; the bars move
// when the value comes back through setStep (the wheel moves its step at once).
// The track is drawn in a 522 x 155 design box stretched to its size.
// Message thread only.
class SeqClass : public juce::Component
{
public:
    static constexpr int numSteps = 16;
    static constexpr int firstParameter = 120;
    static constexpr int resetValue = 126;   // "RST"
    static constexpr int offValue = 127;     // "OFF"
    static constexpr int highestNote = 125;
    static constexpr int soloRequest = 69;   // SeqClassListener code

    static constexpr float designWidth = 522.0f;
    static constexpr float designHeight = 155.0f;

    SeqClass (RavlexAudioProcessor& processor, int trackIndex);
    ~SeqClass() override;

    void addListener (SeqClassListener* listener);

    // The design rectangle (in units of the 1148-wide canvas) and the scale it is drawn at.
    void setLayout (int x, int y, int w, int h);
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // The value (clamped to 0..127) shown at step 0..15; repaints only that step's column.
    void setStep (int step, int value);
    int getStep (int step) const noexcept   { return juce::isPositiveAndBelow (step, numSteps) ? stepValues[step] : 0; }

    // All 16 steps from the edit buffer (bytes above 127 read 127); repaints the track.
    void setSteps (const juce::uint8* bytes);

    // Note names for the oscillator frequencies (destinations 1, 2 and 3), numbers otherwise.
    void setDestination (int destination);

    // Asks every listener to show this track alone.
    void requestSolo();

    // Sends one step to the processor (stored, told to the host, sent to the synthesizer).
    void sendStep (int step, int value, bool endGestureNow);

    // The quarter-tone name of a step value: 0 "C0", 1 "C+0", 2 "C#0" ... 125 "D+5".
    static juce::String noteName (int value);

    // A value prepared for sending: clamped to 0..127 and, when quantizing, an
    // odd note value lowered to the semitone below. "RST" and "OFF" pass as they are.
    static int quantized (int value, bool quantize) noexcept;

    // The step under x (the track's own coordinates), or -1 on a boundary or outside.
    int stepAt (int x) const noexcept;

    // The area repainted when one step changes.
    juce::Rectangle<int> columnBounds (int step) const noexcept;

    int getStepWidth() const noexcept          { return stepWidth; }
    float getHorizontalFactor() const noexcept { return xFactor; }
    float getVerticalFactor() const noexcept   { return yFactor; }
    juce::Rectangle<int> getDesignRect() const noexcept { return designRect; }
    bool showsNoteNames() const noexcept       { return noteDisplay; }

    // The value labels' texts as last painted.
    const juce::StringArray& getLabelTexts() const noexcept { return labelTexts; }

    // Set directly by the page.
    const int trackIndex;
    int sizeMode = 0;       // 0 normal, 1 large (shown alone), 2 thumbnail
    int penMode = 0;        // 0 sliders, 1 pen
    bool quantize = false;

    // The step chosen by the last press, wheel or pen move; -1 when none.
    int currentStep = -1;

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void applyLayout();
    void paintStep (juce::Graphics& g, int step);
    void paintStripButton (juce::Graphics& g, juce::Rectangle<int> area, int value) const;
    void paintValueLabel (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text) const;

    RavlexAudioProcessor* processor;

    juce::Array<SeqClassListener*> listeners;
    juce::CriticalSection listenerLock;

    int stepValues[numSteps] {};
    int savedValues[numSteps] {};
    int lastDragValues[numSteps] {};
    int pendingValues[numSteps] {};
    juce::StringArray labelTexts;

    bool noteDisplay = false;
    bool dragArmed = false;

    float scale = 1.0f;
    juce::Rectangle<int> designRect;
    juce::Rectangle<float> scaledRect;
    int stepWidth = 0;
    float xFactor = 0.0f, yFactor = 0.0f;

    juce::Image sequencerTrackImage, lcdGlassImage;

    // The background picture stretched once to the track's size in device
    // pixels, so that a repaint only copies it.
    juce::Image stretchedBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SeqClass)
};
