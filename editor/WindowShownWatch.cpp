/*
 * A timer polls whether the watched component's native window is on screen and calls back the
 * first time it is not.
 */
#include "editor/WindowShownWatch.h"
#include "editor/NativeWindows.h"

WindowShownWatch::WindowShownWatch (juce::Component& watchedComponent, std::function<void()> callback)
    : watched (watchedComponent), onHidden (std::move (callback))
{
}

WindowShownWatch::~WindowShownWatch()
{
    stopTimer();
}

void WindowShownWatch::start()
{
    startTimer (intervalMs);
}

void WindowShownWatch::stop()
{
    stopTimer();
}

void WindowShownWatch::timerCallback()
{
    if (NativeWindows::isOnScreen (watched))
        return;

    // Stopped before the callback, so it is told once; start can arm it again.
    stopTimer();

    if (onHidden)
        onHidden();
}
