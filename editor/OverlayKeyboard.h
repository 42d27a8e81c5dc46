#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The keyboard of an overlay that covers the editor (the about panel, the
// progress overlay): while held, the overlay has JUCE's keyboard focus
// whenever it is on the screen (one made before its editor is showing, as at
// the first opening, takes it once the editor shows) and every key pressed
// while it has the focus stops there. Presses of the mouse stop at it too,
// since it covers the editor; so the editor behind it neither hears keys nor
// takes clicks, and nothing of the module is held modal: the editor can be
// deleted whenever its host closes it. Once the overlay is hidden, JUCE moves
// the focus on to the editor (its computer-keyboard strip).
class OverlayKeyboard : private juce::ComponentMovementWatcher,
                        private juce::KeyListener
{
public:
    explicit OverlayKeyboard (juce::Component& overlay);
    ~OverlayKeyboard() override;

    void hold();
    void release();
    bool isHeld() const noexcept            { return held; }

    // Whether the overlay has been on the screen while held.
    bool hasBeenOnScreen() const noexcept   { return beenOnScreen; }

private:
    void take();

    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override        { take(); }
    void componentVisibilityChanged() override  { take(); }

    bool keyPressed (const juce::KeyPress&, juce::Component*) override   { return held; }

    juce::Component& overlay;
    bool held = false, beenOnScreen = false;

    JUCE_DECLARE_NON_COPYABLE (OverlayKeyboard)
};
