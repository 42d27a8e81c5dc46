#pragma once

#include "library/winToolListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The librarian window's close button. Not built yet: for now it keeps its
// listeners (each added once, under its lock) and draws nothing.
class WinMovCan : public juce::Component
{
public:
    WinMovCan();
    ~WinMovCan() override;

    void addListener (winToolListener* listener);

private:
    juce::Array<winToolListener*> listeners;
    juce::CriticalSection listenerLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WinMovCan)
};
