#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// The top bar's menu button: three black bars. Releasing any mouse button on
// it sets the command code to 128 and sends a change message (asynchronously).
class AppSetBarBut : public juce::Component,
                     public juce::ChangeBroadcaster
{
public:
    static constexpr int openLibrarianCommand = 128;

    explicit AppSetBarBut (MidiCntrState& state);
    ~AppSetBarBut() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int getCommand() const noexcept  { return command; }

private:
    MidiCntrState* state;
    int command = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSetBarBut)
};
