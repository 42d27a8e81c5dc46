#pragma once

#include "editor/EditorCodes.h"
#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The program display: a 180 x 43 liquid-crystal panel (times its scale) with
// the bank and program number, the category name and the program name. A press
// stores the zone it hit (LcdClickZone) and sends a change message; the owner
// decides what to change. The fields are the owners' to read and write; the
// set... functions also repaint.
class LCD_Comp : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    explicit LCD_Comp (MidiCntrState* state);
    ~LCD_Comp() override;

    void setPosition (int x, int y, float scale);
    void setProgram (int bank, int program, int category, const juce::String& name, const juce::String& categoryName);
    void setProgramNumber (int bank, int program);
    void setCategory (int category, const juce::String& categoryName);
    void setName (const juce::String& name) override;

    // The bank letter, ":" and the program number from 1, three digits: A:001.
    static juce::String makeNumberText (int bank, int program);

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    MidiCntrState* state = nullptr;
    float scale = 1.0f;
    juce::String name;
    juce::String numberText;
    juce::String categoryName;
    int program = 0;
    int bank = 0;
    int category = 0;
    int clickZone = 0;
    juce::Image backgroundImage;
    juce::Image glassImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LCD_Comp)
};
