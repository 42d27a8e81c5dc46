#pragma once

#include "library/winToolListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The librarian window's close button: the close glyph, 17 x 15. A press
// followed by a release anywhere tells every winToolListener code 122 (hide
// the window), the last added first. Hovering changes nothing that is seen.
class WinMovCan : public juce::Component
{
public:
    WinMovCan();
    ~WinMovCan() override;

    void addListener (winToolListener* listener);

    // Tells every listener code, the last added first, with this button as sender.
    void notifyListeners (int code);

    // The code of the last press (0 before the first).
    int getPressedCode() const noexcept   { return pressedCode; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

private:
    juce::Array<winToolListener*> listeners;
    juce::CriticalSection listenerLock;
    juce::Image glyphs;
    int pressedCode = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WinMovCan)
};
