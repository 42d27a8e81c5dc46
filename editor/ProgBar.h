#pragma once

#include "editor/OverlayKeyboard.h"
#include "editor/QelBut.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The progress overlay of a bank transfer: a bar that fills with the program
// number (0 to 127), a text such as B:17 and a "CANCEL" button, in a box in
// the middle of the editor, which shows through darkened; while shown it
// holds the keyboard and takes every click on the editor but CANCEL's. The
// main component listens to CANCEL and removes the overlay.
class ProgBar : public juce::Component
{
public:
    // The content's pixels: the box with its label and CANCEL, and a margin.
    static constexpr int neededWidth = 420, neededHeight = 84;

    ProgBar (int width, int height);
    ~ProgBar() override;

    // Places the box and its children in the middle of width x height and
    // takes that size; the progress keeps its value. (The main component
    // calls it again whenever the editor is resized.)
    void layoutBox (int width, int height);

    // Shows the overlay holding the keyboard (see OverlayKeyboard).
    void show();
    bool holdsKeyboard() const noexcept             { return keyboard.isHeld(); }

    // value is clamped to 0..127; the progress grows 3 pixels per step.
    void setValue (int value, const juce::String& text);

    int getValue() const noexcept                   { return value; }
    const juce::String& getText() const noexcept    { return text; }

    void paint (juce::Graphics& g) override;

    QelBut& getCancelButton() noexcept              { return cancelButton; }
    juce::Label& getLabel() noexcept                { return label; }
    juce::TextButton& getBar() noexcept             { return bar; }
    juce::TextButton& getProgress() noexcept        { return progress; }
    juce::Rectangle<int> getBox() const noexcept    { return box; }

private:
    int value = 0;
    const int minimum = 0, maximum = 127;
    juce::String text;
    QelBut cancelButton { "CANCEL", 999, QelButStyle::dialogButton };
    juce::Label label { "-", "-" };
    juce::TextButton bar, progress;
    juce::Rectangle<int> box;
    OverlayKeyboard keyboard { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgBar)
};
