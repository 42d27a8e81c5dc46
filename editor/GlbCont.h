#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// One control of the global settings panel: a knob, a switch or a value list
// for one of the synthesizer's global settings. Its value is always
// MidiCntrState::globals [its index]; it keeps no copy, so a value that
// arrives from the synthesizer shows at the next repaint. Every edit goes
// through setGlobalValue, which stores the value and sends it to the
// synthesizer at once as a global NRPN.
//
// Message thread only; the globals themselves are also written by the MIDI
// input thread, one byte each, and are read again at every paint.
class GlbCont : public juce::Component,
                public juce::ChangeBroadcaster
{
public:
    // Kinds of control.
    static constexpr int listKind = 0;
    static constexpr int switchKind = 1;
    static constexpr int knobKind = 3;

    // One edited global: its place in the global dump, its NRPN number, its
    // name, how it is shown and edited, and where it lies in the panel.
    struct GlobalRow
    {
        int globalIndex, nrpnNumber;
        const char* name;
        int kind, displayType, maximum;
        int x, y, width, height;
        int nameOffset;   // lists and switches: the name stands this far left of the control
    };

    static constexpr int numGlobalRows = 12;
    static const GlobalRow globalRows[numGlobalRows];

    // The row of a global, or null for a global that has no control.
    static const GlobalRow* rowOf (int globalIndex) noexcept;

    explicit GlbCont (MidiCntrState* state);
    ~GlbCont() override;

    // Takes the row of globalIndex (kind, display type, maximum, bounds) and
    // the picture of its kind. An index without a row leaves the control unset.
    void setupGlobal (int globalIndex);

    // The one way a control changes its global: v is clamped to the control's
    // range; a new value is stored, sent and shown, the current one changes nothing.
    void setGlobalValue (int v);

    int getValue() const;
    juce::String getValueText() const  { return valueText (displayType, getValue()); }

    // The text of value v under a global display type.
    static juce::String valueText (int displayType, int value);

    // The frame of the knob strip that shows value of maximum: 0 for the
    // lowest value, 54 for the maximum, never beyond the strip's 55 frames.
    static int knobFrame (int value, int maximum);

    int getGlobalIndex() const noexcept   { return globalIndex; }
    int getKind() const noexcept          { return kind; }
    int getDisplayType() const noexcept   { return displayType; }
    int getMaximum() const noexcept       { return maximum; }
    int getNrpnNumber() const noexcept    { return nrpnNumber; }
    juce::String getName() const          { return name; }
    int getPaintCount() const noexcept    { return paintCount; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

private:
    void showValueMenu();
    void paintKnob (juce::Graphics& g, int w, int h);
    void paintSwitch (juce::Graphics& g);
    void paintList (juce::Graphics& g, int w);

    MidiCntrState* state;
    int globalIndex = -1;
    int nrpnNumber = -1;
    juce::String name;
    int displayType = 0;
    int minimum = 0, maximum = 0;
    int kind = listKind;
    juce::Image knobStrip, listField, switchImage;
    int dragStartValue = 0;
    int pressX = 0, pressY = 0;
    bool dragging = false, menuArmed = false;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlbCont)
};
