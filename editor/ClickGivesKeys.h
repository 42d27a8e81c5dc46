#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Every press of the mouse inside area gives the keyboard back: to the
// pressed component (or its nearest parent inside area) when that one takes
// the keyboard on a click, else to the component keysTarget names, the
// computer-keyboard strip of the editor. The window system's keyboard focus
// comes along, wherever other windows left it (KeyboardFocus::giveForPress:
// the host's answers to the same press do not take it away). Nothing changes
// while a menu shows (JUCE's menus are modal), nor for a press on the input
// shield of a window held still while a dialog shows: the menu, or the
// dialog, keeps the keys.
class ClickGivesKeys : private juce::MouseListener
{
public:
    ClickGivesKeys (juce::Component& area, std::function<juce::Component*()> keysTarget);
    ~ClickGivesKeys() override;

private:
    void mouseDown (const juce::MouseEvent& e) override;

    juce::Component& area;
    std::function<juce::Component*()> keysTarget;

    JUCE_DECLARE_NON_COPYABLE (ClickGivesKeys)
};
