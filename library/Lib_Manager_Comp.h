#pragma once

#include "editor/InputShield.h"
#include "library/LibBut.h"
#include "library/LibClass.h"
#include "library/Plugin_Bank.h"
#include "library/WinMovCan.h"
#include "pages/KeyPlayClass.h"
#include "pages/KeyPlayListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class RavlexAudioProcessor;
class Lib_Manager_Win;

// The librarian window's content: a title strip by which the window is
// dragged, the close button (WinMovCan), two tabs that switch between the
// PRESET BANK page and the LIBRARY page, a computer-keyboard strip that plays
// the synthesizer while the window has the focus (and drags the window too),
// and a hint line. Each page is built
// the first time its tab shows it and kept; the PRESET BANK page shows first.
// A page's DONE, which this component also hears, hides the window through
// the close button's listeners. Coordinates are unscaled pixels.
class Lib_Manager_Comp : public juce::Component,
                         public LibButListener,
                         public KeyPlayListener,
                         public juce::ChangeBroadcaster
{
public:
    explicit Lib_Manager_Comp (RavlexAudioProcessor& processor);
    ~Lib_Manager_Comp() override;

    // The window that holds this content; it takes the title the strip shows.
    void setWindow (Lib_Manager_Win* window);
    Lib_Manager_Win* getWindow() const noexcept         { return ownerWindow; }

    WinMovCan& getWindowButtons() noexcept              { return *windowButtons; }

    // The pages, each null until it has been shown once.
    Plugin_Bank* getPresetBankPage() const noexcept     { return presetBankPage.get(); }
    LibClass* getLibraryPage() const noexcept           { return libraryPage.get(); }

    void showPresetBankPage();
    void showLibraryPage();

    const juce::String& getPageTitle() const noexcept   { return pageTitle; }
    // "MOPHO : " and the page title: drawn in the title strip, and the native
    // window's title, which window managers list.
    juce::String getWindowTitle() const                 { return "MOPHO : " + pageTitle; }
    LibBut& getPresetBankTab() const noexcept           { return *presetBankTab; }
    LibBut& getLibraryTab() const noexcept              { return *libraryTab; }
    juce::Label& getHintLabel() const noexcept          { return *hintLabel; }
    KeyPlayClass& getKeyPlayer() const noexcept         { return *keyPlayer; }

    // Held while a dialog of the plug-in or a bank transfer keeps the window
    // still (the editor's main component holds it).
    InputShield& getInputShield() noexcept              { return inputShield; }

    // The grabbing hand shown over what drags the window. It is drawn here
    // rather than taken from JUCE, whose own hand cursor is decoded by a GIF
    // reader that reads outside its buffer.
    const juce::MouseCursor& getDragCursor() const noexcept   { return dragCursor; }

    // Moves the window by the mouse's travel since the press (x, y in this component).
    void dragWindowTo (int x, int y);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged (FocusChangeType cause) override;

    void libButClicked (LibBut* button, int id) override;
    void libButEntered (LibBut* button, int id) override;
    void libButExited (LibBut* button, int id) override;

    void keyPlayEvent() override;
    void keyPlayMouseDown (int x, int y) override;
    void keyPlayMouseUp (int x, int y) override;
    void keyPlayMouseDrag (int x, int y) override;

private:
    juce::Component* visiblePage() const noexcept;
    void updateWindowTitle();

    RavlexAudioProcessor* processor;
    Lib_Manager_Win* ownerWindow = nullptr;
    juce::String pageTitle;
    juce::MouseCursor dragCursor;
    bool dragging = false;
    int pressX = 0, pressY = 0;
    std::unique_ptr<LibBut> presetBankTab;
    std::unique_ptr<LibBut> libraryTab;
    std::unique_ptr<WinMovCan> windowButtons;
    std::unique_ptr<Plugin_Bank> presetBankPage;
    std::unique_ptr<LibClass> libraryPage;
    std::unique_ptr<KeyPlayClass> keyPlayer;
    std::unique_ptr<juce::Label> hintLabel;
    InputShield inputShield;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lib_Manager_Comp)
};
