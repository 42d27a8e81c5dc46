/*
 * Puts the librarian content into a black, frameless window that owns it and takes its size, and
 * passes the page dialogs' focus return and window holds on to the helpers the main component
 * supplies.
 */
#include "library/Lib_Manager_Win.h"
#include "editor/KeyboardFocus.h"

using namespace juce;

Lib_Manager_Win::Lib_Manager_Win (RavlexAudioProcessor& processor)
    : DocumentWindow ({}, Colour (0xff000000), 0, true)
{
    setTitleBarHeight (0);
    content = new Lib_Manager_Comp (processor);
    // The window owns the content and resizes itself to the content's 500 x 620.
    setContentOwned (content, true);
    content->setWindow (this);
}

Lib_Manager_Win::~Lib_Manager_Win()
{
    // The content is deleted here, before the window's own members go.
    clearContentComponent();
}

void Lib_Manager_Win::paint (Graphics&) {}

void Lib_Manager_Win::resized() {}

void Lib_Manager_Win::giveKeysBackAfterDialog (juce::Component& hadThem, juce::Component* dialogWindow)
{
    KeyboardFocus::giveBackAfterDialog (hadThem, dialogWindow);
}

void Lib_Manager_Win::holdForDialog (FileMan& dialogs)
{
    // While no holder has been set, holding and releasing do nothing.
    if (windowsOnHold != nullptr)
        windowsOnHold->holdForDialog (dialogs);
}

void Lib_Manager_Win::releaseAfterDialog (FileMan& dialogs)
{
    if (windowsOnHold != nullptr)
        windowsOnHold->releaseAfterDialog (dialogs);
}
