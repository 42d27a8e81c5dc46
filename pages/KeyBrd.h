#pragma once

#include "pages/KeyPlayClass.h"
#include "pages/KeyPlayListener.h"
#include "pages/OctaveKeyClass.h"
#include "pages/PianoPad.h"
#include "pages/VelIndClass.h"
#include "pages/WheelCnt.h"
#include "editor/PageDesign.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The keyboard drawer along the bottom of the editor: the 65-key piano, the
// pitch and modulation wheels, the velocity indicator, the octave strip and
// the computer-keyboard strip. At design scale it is 1148 x 172; closed, only
// its 20-unit handle shows (top at 680, the handle ending at the bottom of its
// parent, the page, at every scale), open it shows whole (top at 528). The
// user drags it by the handle or by the computer-keyboard strip, and it snaps
// closed or open when let go (a drawer let go high up stays where it is).
//
// The drawer does not change its own place among its siblings: when it is
// pressed and when it snaps it sends a change message, and its owner keeps it
// in front of what it covers when used (synchronously on a press).
class KeyBrd : public juce::Component,
               public juce::ChangeListener,
               public KeyPlayListener,
               public juce::ChangeBroadcaster
{
public:
    static constexpr int designWidth = PageDesign::width, designHeight = 172;
    static constexpr int handleHeight = 20;
    static constexpr int closedTop = 680, openTop = 528;
    static constexpr int topBarHeight = PageDesign::topBarHeight;   // the highest the drawer goes (not scaled)

    explicit KeyBrd (MidiCntrState& state);
    ~KeyBrd() override;

    // Lays the drawer out for scale s in its closed position.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

    // The closed drawer's top: its handle's height above its parent's bottom
    // (680 s without a parent), so that nothing below the handle shows.
    int getClosedTop() const;

    // The handle's height in pixels; the piano starts right below it.
    int getHandlePixels() const noexcept   { return (int) ((float) handleHeight * scale); }

    // Closes, opens or leaves the drawer by where its top is, then sends a
    // change message (the main component brings it to front).
    void snapDrawer();

    bool isDragging() const noexcept  { return dragging; }

    // Children, in the order they are built.
    std::unique_ptr<VelIndClass> velocityIndicator;
    std::unique_ptr<PianoPad> piano;
    std::unique_ptr<WheelCnt> pitchWheel, modWheel;   // 0..127; pitch rests at 64
    std::unique_ptr<OctaveKeyClass> octaveStrip;
    std::unique_ptr<KeyPlayClass> computerKeys;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void keyPlayEvent() override;
    void keyPlayMouseDown (int x, int y) override;
    void keyPlayMouseUp (int x, int y) override;
    void keyPlayMouseDrag (int x, int y) override;

private:
    void askToBeInFront();
    void dragTo (int y);

    MidiCntrState* state;
    float scale = 1.0f;
    bool dragging = false;
    int dragStartY = 0;
    juce::Image wheelWellImage, drawerHandleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
