#pragma once

#include "editor/OverlayKeyboard.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The about overlay: the version and build date on a picture, over the whole
// editor, which shows through darkened; while shown it holds the keyboard and
// takes every click on the editor. It never closes itself: a click, or the
// end of the auto-close time, sends a change message, and the main component
// then closes and deletes it.
class AboutPanel : public juce::Component,
                   public juce::ChangeBroadcaster,
                   public juce::Timer
{
public:
    // autoCloseMs > 0: a change message follows after that time.
    explicit AboutPanel (int autoCloseMs);
    ~AboutPanel() override;

    void startAutoClose (int ms);
    bool isAutoClosing() const noexcept   { return autoClose; }

    // Shows the panel holding the keyboard (see OverlayKeyboard): a panel
    // opened before its editor is on screen (the first opening, while the
    // host is still attaching the editor) takes it once it is showing.
    void show();

    // Stops the auto-close timer, hides the panel and lets the keyboard go.
    void close();

    bool holdsKeyboard() const noexcept     { return keyboard.isHeld(); }
    bool hasBeenOnScreen() const noexcept   { return keyboard.hasBeenOnScreen(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    static juce::String versionText();

    const juce::Rectangle<int> panelArea { 344, 100, 460, 260 };

    // The pixels its pictures need: the panel and the logo below it (which
    // ends at y 562), with a margin.
    static constexpr int neededWidth = 814, neededHeight = 572;
    juce::Image aboutBackgroundImage;
    juce::Image aboutLogoImage;
    juce::Image aboutSynthImage;

private:
    bool autoClose = false;
    OverlayKeyboard keyboard { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
