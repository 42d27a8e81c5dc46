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
// children keep their pixel positions at every editor size; only the bar's
// width follows the editor.
class AppBar : public juce::Component,
               public juce::ChangeBroadcaster
{
public:
    // The bar's children keep their pixels in an editor at least this wide:
    // the last one that takes clicks, the channel label, ends at 555. (The
    // status text beyond it may be cut off.)
    static constexpr int neededWidth = 560;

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
    MidiCntrState* state;
    std::unique_ptr<AppSetBarBut> menuButton;
    std::unique_ptr<QelBut> bankButton, fileButton, editButton, midiButton, prefButton, sendButton, recvButton, writeButton;
    std::array<QelBut*, 8> buttons {};
    std::unique_ptr<QelLabel> channelLabel, statusLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppBar)
};
