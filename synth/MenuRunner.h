#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// Where pop-up menus are shown. Menus always run asynchronously: the callback
// gets the chosen item id, or 0 when the menu was dismissed. The product uses
// JUCE's PopupMenu::showMenuAsync; tests install a runner that answers from a
// script.
class MenuRunner
{
public:
    virtual ~MenuRunner() = default;
    virtual void showMenu (const juce::PopupMenu& menu,
                           const juce::PopupMenu::Options& options,
                           std::function<void (int)> callback) = 0;
};
