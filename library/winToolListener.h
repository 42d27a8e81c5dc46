#pragma once

namespace juce { class Component; }

// The librarian window's buttons.
namespace WindowButtonCode
{
    constexpr int minimise   = 120;
    constexpr int fullScreen = 121;
    constexpr int hide       = 122;
}

// Told that a window button of the librarian window was pressed (code 120
// minimise, 121 full screen, 122 hide), with the component that sent it.
class winToolListener
{
public:
    virtual ~winToolListener() = default;
    virtual void windowButtonPressed (juce::Component* sender, int code) = 0;
};
