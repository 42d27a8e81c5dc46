#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// One of the synthesizer's three envelopes drawn as a filled outline on a small
// display panel, shaped by dragging three handles: the attack peak (attack
// time), the sustain plateau (decay time sideways, sustain level up and down)
// and the release end (release time). It knows no parameters: its page gives
// it the four stage values (setStage) and, on every change the user makes,
// reads lastEvent and stageValues after the change message and edits the
// parameters itself. A right press is reported the same way (lastEvent 100).
//
// Design size 226 x 82; the page sets scale before it gives new bounds.
// Message thread only.
class Envel : public juce::Component,
              public juce::ChangeBroadcaster
{
public:
    Envel();
    ~Envel() override;

    static constexpr int dragEvent = 1;
    static constexpr int rightPressEvent = 100;
    static constexpr int designWidth = 226, designHeight = 82;

    // Stage 0 attack, 1 decay, 2 sustain, 3 release; the value is used unchanged.
    void setStage (int stage, int value);

    // Whether the page shows the graph; a graph marked dirty repaints now.
    void setShowing (bool showing);

    // The outline for the current stages, scale and size.
    void rebuildPath();

    // The handle at (x, y) in pixels of the graph: 0 attack peak, 1 sustain
    // plateau, 2 release end, -1 none. (Named apart from Component::hitTest.)
    int handleAt (int x, int y) const;

    // The outline's five corners in design units of the graph.
    juce::Point<float> getPoint (int n) const noexcept   { return points[juce::jlimit (0, 4, n)]; }

    const juce::String& getReadoutText() const noexcept { return readoutText; }
    bool isReadoutShown() const noexcept                { return readoutShown; }
    int getActiveHandle() const noexcept                { return activeHandle; }
    bool isDirty() const noexcept                       { return dirty; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    int lastEvent = 0;
    float stageValues[4] { 30.0f, 30.0f, 30.0f, 30.0f };
    int index = 0;          // 0 filter envelope, 1 amplifier envelope, 2 envelope 3
    float scale = 1.0f;

private:
    void prepareLayers();
    void paintComposite (juce::Graphics& g);
    void paintReadout (juce::Graphics& g);

    bool showing = true, dirty = false;
    juce::Image backgroundImage, glassImage;
    juce::Path outline, outlineStroke;
    bool strokeOutdated = true;   // the stroke is made when first painted after a change

    // Kept until the size or the scale changes: the panel colour with the
    // background picture (under the outline), the glass as it lies over the
    // graph with the runs of its pixels that are not clear (over the outline),
    // and the image the graph is put together in.
    juce::Image underLayer, glassLayer, composite;
    juce::Array<juce::Rectangle<int>> glassRuns;
    float layerScale = 0.0f;
    juce::Point<float> points[5];
    float pressValues[4] {};

    const float unit = 48.0f / 127.0f;   // design units per value step
    const float height = 54.0f;          // from the peak line to the base line
    const float originX = 16.0f;
    const float peakY = 16.0f;

    juce::String readoutText;
    bool readoutShown = false;
    int activeHandle = -1;
    const int largestSustain = 127, largestTime = 127;
    int pressY = 0, pressX = 0;

    // No drag position until the first drag event after a press, which
    // therefore always counts as a move in both directions.
    bool hasLastDrag = false;
    int lastDragX = 0, lastDragY = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Envel)
};
