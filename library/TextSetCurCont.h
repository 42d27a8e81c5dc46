#pragma once

#include "library/LibBut.h"
#include "library/textSetCurListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

class RavlexAudioProcessor;

// The SET CURRENT panel of the PRESET BANK page: the name under which the
// edit buffer is to be stored ("Preset name:") and the preset slot it is to
// replace ("Replace:", a field that opens a menu of the 128 slots). "OK"
// (1201) tells every textSetCurListener the chosen slot, "CANCEL" (1202) that
// nothing is to be stored; the owner hides the panel. Laid over the owner's
// whole area, created on first use, afterwards only shown and hidden.
//
// Message thread only. The slot menu runs asynchronously; its answer never
// arrives after the panel is deleted (an open menu is dismissed with it).
class TextSetCurCont : public juce::Component,
                       public LibButListener,
                       public juce::ChangeBroadcaster
{
public:
    explicit TextSetCurCont (RavlexAudioProcessor& processor);
    ~TextSetCurCont() override;

    void addListener (textSetCurListener* listener);
    void removeListener (textSetCurListener* listener);

    // Proposes the edit buffer's name ("Untitled" for an empty one or one
    // beginning with "---") and the host's current slot (0 when none is chosen yet).
    void fill();

    // The slot menu's answer: item 1000 + i chooses slot i; 0 changes nothing.
    void slotMenuChosen (int itemId);

    juce::TextEditor& getEditor() noexcept              { return editor; }
    juce::String getText() const                        { return editor.getText(); }
    int getSlot() const noexcept                        { return slot; }
    const juce::String& getChooserText() const noexcept { return chooserText; }
    juce::Rectangle<int> getChooserField() const noexcept { return chooserField; }
    bool isSlotMenuOpen() const noexcept                { return slotMenuOpen; }
    LibBut& getOkButton() noexcept                      { return okButton; }
    LibBut& getCancelButton() noexcept                  { return cancelButton; }

    // "12    Fat Bass        ": the slot's number and its 16-character name.
    juce::String slotText (int slotIndex) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void libButClicked (LibBut* button, int id) override;
    void libButEntered (LibBut* button, int id) override;
    void libButExited (LibBut* button, int id) override;

private:
    juce::Array<textSetCurListener*> listeners;
    juce::CriticalSection listenerLock;
    RavlexAudioProcessor* processor;
    juce::TextEditor editor;
    juce::Colour background { 0xff191919 };
    juce::Rectangle<int> chooserField { 0, 140, 280, 30 };
    int slot = 0;
    LibBut okButton { "OK", 1201, 12.0f };
    LibBut cancelButton { "CANCEL", 1202, 12.0f };
    juce::String chooserText;
    bool slotMenuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextSetCurCont)
};
