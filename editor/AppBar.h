#pragma once

#include "editor/AppSetBarBut.h"
#include "editor/QelBut.h"
#include "editor/QelLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

class MidiCntrState;

// The 23-pixel orange strip across the top of the editor: the menu button, the
// eight command buttons, the channel label and the status text. The bar only
// builds and paints them; the main component listens to them and acts. Its
// children keep their pixel sizes at every editor size; only the bar's width
// follows the editor.
//
// The channel label and the status text stand at their places (493 and 564)
// wherever the whole status text fits after them. In a narrower bar the two
// move left together, at most up to the last button, so that the status text
// still ends inside the bar; an editor narrower than neededWidth draws the
// whole bar smaller (the main component's layout).
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    // The narrowest bar that shows every child whole at its pixels: the
    // buttons, then the channel label and the longest status text as far
    // left as they go.
    static int neededWidth();

    explicit AppBar (MidiCntrState& state);
    ~AppBar() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    AppSetBarBut& getMenuButton() noexcept    { return *menuButton; }
    QelLabel& getChannelLabel() noexcept      { return *channelLabel; }
    QelLabel& getStatusLabel() noexcept       { return *statusLabel; }

    // The eight command buttons, in this order: BANK, FILE, EDIT, MIDI, PREF, Send, Recv, WRITE.
    const std::array<QelBut*, 8>& getButtons() const noexcept { return buttons; }
    QelBut* findButton (int buttonId) const noexcept;

    static constexpr juce::uint32 barColour = 0xffd69000;

private:
    // The widest status text ("OFF-LINE", "DSI:  MOPHO DSK ON-LINE") in the status label's font.
    static int statusTextWidth();

    MidiCntrState* state;
    std::unique_ptr<AppSetBarBut> menuButton;
    std::unique_ptr<QelBut> bankButton, fileButton, editButton, midiButton, prefButton, sendButton, recvButton, writeButton;
    std::array<QelBut*, 8> buttons {};
    std::unique_ptr<QelLabel> channelLabel, statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
