#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's resize corner. It takes presses on its whole square, not only
// on and below its diagonal: it lies over the keyboard drawer's strip, and a
// press beside the grip must not start a drag of the drawer instead.
class ResizeCorner : public juce::ResizableCornerComponent
{
public:
    using juce::ResizableCornerComponent::ResizableCornerComponent;

    bool hitTest (int, int) override   { return true; }
};
