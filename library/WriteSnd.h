#pragma once

#include "editor/QelBut.h"
#include "library/QelGrid.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The write dialog. Not built yet: for now an empty overlay that keeps the
// program it was opened for and holds the children the main component reaches
// (the "WRITE" and "CANCEL" buttons and the program grid, none of them shown).
class WriteSnd : public juce::Component,
                 public juce::ChangeBroadcaster
{
public:
    WriteSnd (MidiCntrState& state, int bank, int program, const juce::String& name, int category);
    ~WriteSnd() override;

    void layoutPage (int width, int height);

    std::unique_ptr<QelBut> writeButton;
    std::unique_ptr<QelBut> cancelButton;
    std::unique_ptr<QelGrid> grid;

    const int bank, program, category;
    const juce::String name;

private:
    MidiCntrState* state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WriteSnd)
};
