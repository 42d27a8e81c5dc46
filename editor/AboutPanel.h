#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The about overlay: the version and build date on a picture, over the whole
// editor, which shows through darkened. It never closes itself: a click, or
// the end of the auto-close time, sends a change message, and the main
// component then closes and deletes it.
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

    // Enters the modal state (taking the keyboard focus) and keeps it: a panel
    // opened before its editor is on screen (the first opening, while the host
    // is still attaching the editor) enters it again once it is showing.
    void enterModalStateWhileShown();

    // Stops the auto-close timer, hides the panel and leaves the modal state.
    void close();

    // The panel is modal, but the editor's resize corner stays usable.
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void parentHierarchyChanged() override;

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
    bool modalWhileShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
