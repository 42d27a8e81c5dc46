#pragma once

#include "editor/QelBut.h"
#include <juce_gui_basics/juce_gui_basics.h>

// The 16-character name editor shown over a program display: a one-line text
// field with "OK" and "Cancel" below it. The owner listens to both buttons and
// reads the field's text when OK is clicked.
class RenameCnt : public juce::Component
{
public:
    RenameCnt (int x, int y, const juce::String& name);
    ~RenameCnt() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QelBut okButton { "OK", 1111, QelButStyle::dialogButton };
    QelBut cancelButton { "Cancel", 1113, QelButStyle::dialogButton };
    juce::TextEditor textEditor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RenameCnt)
};
