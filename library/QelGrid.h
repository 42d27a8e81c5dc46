#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The scrolling table of synthesizer programs. Not built yet: for now it keeps
// what it is told to show and which row is selected, and draws nothing.
class QelGrid : public juce::Component,
                public juce::ChangeBroadcaster
{
public:
    explicit QelGrid (MidiCntrState& state);
    ~QelGrid() override;

    // mode 0: the programs of bank `value`; mode 1: every program of category `value`.
    void setContent (int mode, int value);

    // Selects a row (-1 for none) and scrolls it into view.
    void showSelectedRow (int row);

    int getMode() const noexcept          { return mode; }
    int getModeValue() const noexcept     { return modeValue; }
    int getSelectedRow() const noexcept   { return selectedRow; }

    // The bank and program of the selected row (the bank shown and the row, for now).
    int getSelectedBank() const noexcept      { return modeValue; }
    int getSelectedProgram() const noexcept   { return selectedRow; }

private:
    MidiCntrState* state;
    int mode = 0, modeValue = 0, selectedRow = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelGrid)
};
