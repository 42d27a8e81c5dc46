#pragma once

#include "pages/KeyPlayClass.h"
#include "pages/KeyPlayListener.h"
#include "pages/OctaveKeyClass.h"
#include "pages/PianoPad.h"
#include "pages/VelIndClass.h"
#include "pages/WheelCnt.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The keyboard drawer along the bottom of the editor: the 65-key piano, the
// pitch and modulation wheels, the velocity indicator, the octave strip and
// the computer-keyboard strip. At design scale it is 1148 x 172; closed, only
// its 20-unit handle shows (top at 680), open it shows whole (top at 528). The
// user drags it by the handle or by the computer-keyboard strip, and it snaps
// closed or open when let go (a drawer let go high up stays where it is).
class KeyBrd : public juce::Component,
               public juce::ChangeListener,
               public KeyPlayListener,
               public juce::ChangeBroadcaster
{
public:
    static constexpr int designWidth = 1148, designHeight = 172;
    static constexpr int handleHeight = 20;
    static constexpr int closedTop = 680, openTop = 528;
    static constexpr int topBarHeight = 23;   // the highest the drawer goes (not scaled)

    explicit KeyBrd (MidiCntrState& state);
    ~KeyBrd() override;

    // Lays the drawer out for scale s in its closed position, then to front.
    void setScale (float s);
    float getScale() const noexcept   { return scale; }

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
    void toFrontOfSiblings();
    void dragTo (int y);

    MidiCntrState* state;
    float scale = 1.0f;
    bool dragging = false;
    int dragStartY = 0;
    juce::Image wheelWellImage, drawerHandleImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyBrd)
};
