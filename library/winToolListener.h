#pragma once

namespace juce { class Component; }

// Told that a window button of the librarian window was pressed (code 120
// minimise, 121 full screen, 122 hide), with the component that sent it.
class winToolListener
{
public:
    virtual ~winToolListener() = default;
    virtual void windowButtonPressed (juce::Component* sender, int code) = 0;
};
