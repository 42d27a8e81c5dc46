#pragma once

#include "library/Lib_Manager_Comp.h"
#include "synth/FileMan.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// The librarian's own window on the desktop: black, without title bar, frame
// or title-bar buttons, holding one Lib_Manager_Comp and sized to it. Its
// native window is titled as the content's title strip ("MOPHO : LIBRARY"),
// so that window managers list it by that name. The main
// component builds it on first use, then only hides and shows it, and deletes
// it with the editor (the content's pages go with it).
class Lib_Manager_Win : public juce::DocumentWindow,
                        public FileMan::KeysAfterDialog,
                        public FileMan::WindowsOnHold
{
public:
    explicit Lib_Manager_Win (RavlexAudioProcessor& processor);
    ~Lib_Manager_Win() override;

    Lib_Manager_Comp& getContent() noexcept   { return *content; }

    // No title bar or frame is drawn, and the content keeps the size it is given.
    void paint (juce::Graphics& g) override;
    void resized() override;

    // A file dialog of the librarian's pages has ended (KeyboardFocus::giveBackAfterDialog).
    void giveKeysBackAfterDialog (juce::Component& hadThem, juce::Component* dialogWindow) override;

    // What holds still while a dialog of the librarian's pages shows (the
    // editor's main component, which holds this window too); null for nothing.
    void setWindowsOnHold (FileMan::WindowsOnHold* windows) noexcept   { windowsOnHold = windows; }
    void holdForDialog (FileMan& dialogs) override;
    void releaseAfterDialog (FileMan& dialogs) override;

private:
    Lib_Manager_Comp* content;
    FileMan::WindowsOnHold* windowsOnHold = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Win)
};
