#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Tells, once, when the native window holding a component has left the
// screen: a host may hide the window it embeds the editor in (or destroy it)
// without closing the editor or telling the plug-in, so the watch looks while
// it runs, every intervalMs on the message thread.
class WindowShownWatch : private juce::Timer
{
public:
    static constexpr int intervalMs = 250;

    WindowShownWatch (juce::Component& watched, std::function<void()> onHidden);
    ~WindowShownWatch() override;

    // Looks until stop, or until the window has left the screen (then
    // onHidden runs and the watch stops).
    void start();
    void stop();

private:
    void timerCallback() override;

    juce::Component& watched;
    std::function<void()> onHidden;

    JUCE_DECLARE_NON_COPYABLE (WindowShownWatch)
};
