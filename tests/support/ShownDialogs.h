#pragma once

#include "synth/DialogWindows.h"
#include <juce_gui_basics/juce_gui_basics.h>

// What a user has open to answer: the plug-in's own dialog windows on the
// screen (a file dialog, a question) and JUCE's pop-up menus (modal).
namespace testing_support
{
    // The first window of the type that shows on the desktop, or null.
    template <typename WindowType = AnsweringWindow>
    WindowType* shownDialog()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<WindowType*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
                return window;

        return nullptr;
    }

    inline int numShownMenusAndDialogs()
    {
        int shown = juce::ModalComponentManager::getInstance()->getNumModalComponents();
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<AnsweringWindow*> (desktop.getComponent (i)); window != nullptr && window->isShowing())
                ++shown;

        return shown;
    }
}
