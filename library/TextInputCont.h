#pragma once

#include "library/LibBut.h"
#include "library/textmsgListener.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MenuRunner;

// The panel with which the librarian's pages ask something: a question with up
// to three buttons ("OK" 1201, "NO" 1200, "Cancel" 1202, each caption set per
// question), or a line of text, optionally with a category chooser. The owner
// lays it over its whole area and hides it again after the answer; the panel
// never hides itself. The answer goes to every textmsgListener (the last added
// first) with the tag and the detail the owner chose when asking. Return and
// Escape answer nothing: only the buttons do.
class TextInputCont : public juce::Component,
                      public LibButListener,
                      public juce::ChangeBroadcaster
{
public:
    TextInputCont();
    ~TextInputCont() override;

    void addListener (textmsgListener* listener);
    void removeListener (textmsgListener* listener);

    // A category below 0 hides the category field; an empty caption hides its button.
    void setup (const juce::String& title, const juce::String& text,
                const juce::String& cancelText, const juce::String& okText, const juce::String& noText,
                int category, int tag, int detail);

    // Where the category menu is shown; null means JUCE's own menus.
    void setMenuRunner (MenuRunner* runner) noexcept   { menuRunner = runner; }

    // The category menu's answer: item id n (1 to 26) chooses category n - 1; 0 changes nothing.
    void categoryMenuChosen (int itemId);

    juce::TextEditor& getEditor() noexcept          { return editor; }
    juce::String getText() const                    { return editor.getText(); }
    int getCategory() const noexcept                { return category; }
    const juce::String& getCategoryText() const noexcept { return categoryText; }
    bool isCategoryFieldShown() const noexcept      { return categoryFieldShown; }
    juce::Rectangle<int> getCategoryField() const noexcept { return categoryField; }
    bool isCategoryMenuOpen() const noexcept        { return categoryMenuOpen; }
    int getTag() const noexcept                     { return tag; }
    int getDetail() const noexcept                  { return detail; }

    LibBut& getOkButton() noexcept                  { return okButton; }
    LibBut& getCancelButton() noexcept              { return cancelButton; }
    LibBut& getNoButton() noexcept                  { return noButton; }
    juce::Label& getTitleLabel() noexcept           { return titleLabel; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;

    void libButClicked (LibBut* button, int id) override;
    void libButEntered (LibBut* button, int id) override;
    void libButExited (LibBut* button, int id) override;

private:
    juce::Array<textmsgListener*> listeners;
    juce::CriticalSection listenerLock;
    juce::TextEditor editor;
    juce::Colour background { 0xff191919 };
    juce::Rectangle<int> categoryField { 0, 0, 150, 30 };
    bool categoryFieldShown = false;
    juce::String categoryText;
    int category = -1;
    float categoryFontHeight = 15.0f;
    int tag = 0, detail = 0;
    LibBut okButton { "OK", 1201, 12.0f };
    LibBut cancelButton { "Cancel", 1202, 12.0f };
    LibBut noButton { "NO", 1200, 12.0f };
    juce::Label titleLabel;

    MenuRunner* menuRunner = nullptr;
    bool categoryMenuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextInputCont)
};
