#pragma once

#include "editor/Global_Container.h"
#include "editor/Global_Listener.h"
#include "editor/QelBut.h"
#include "editor/QelLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class MidiCntrState;

// The MIDI setup page: the MIDI input and output that lead to the
// synthesizer, the connection status, the SysEx size choice and the GLOBALS
// button that opens the synthesizer's global settings panel. It lies over the
// pages below the top bar and darkens them.
//
// The page only raises commands (MidiSetupCommand in pendingCommand, the
// chosen list position in pendingIndex) with a change message; the main
// component opens the ports, writes the selection and the open flags back,
// writes the status label and closes the page. Menus run asynchronously
// through the link state's MenuRunner. Message thread only.
class MIDI_Setup : public juce::Component,
                   public juce::Timer,
                   public juce::ChangeListener,
                   public juce::ChangeBroadcaster,
                   public qelbutChangeListener,
                   public Global_Listener
{
public:
    static constexpr int okButtonId = 1111;
    static constexpr int globalsButtonId = 999;
    static constexpr int panelCloseDelayMs = 100;

    // The pixels the page's content needs below the top bar: the port box
    // and the hint text or the global settings panel (which ends at 565),
    // with a margin.
    static constexpr int neededWidth = 800, neededHeight = 570;

    // The advice shown below the port box while the global panel is closed.
    static const char* const hintText;

    explicit MIDI_Setup (MidiCntrState* state);
    ~MIDI_Setup() override;

    // Each list becomes "NONE" followed by the given device names.
    void setPortLists (const juce::StringArray& inputDeviceNames, const juce::StringArray& outputDeviceNames);

    // Places the children and the page at (0, 23, w, h) and shows it. Called
    // once the main component has given the page its lists and flags: a side
    // that is not open shows "NONE".
    void layoutPage (int w, int h);

    // GLOBALS: opens the panel, or closes it at once when it is open.
    void toggleGlobalSettings();
    void closeGlobalSettings();

    // The global settings panel while it is open, else null.
    Global_Container* getGlobalPanel() const noexcept   { return globalPanel.get(); }
    bool isGlobalPanelOpen() const noexcept             { return panelOpen; }

    juce::Label& getHintLabel() const noexcept          { return *hintLabel; }
    QelLabel& getSysexSizeLabel() const noexcept        { return *sysexSizeLabel; }
    QelBut& getOkButton() const noexcept                { return *okButton; }
    QelBut& getGlobalsButton() const noexcept           { return *globalsButton; }

    // The texts of the SysEx size choice: mode 0 and any other mode.
    static juce::String sysexSizeText (int mode);

    // The connection status ("OFF-LINE", "DSI:  MOPHO DSK ON-LINE").
    std::unique_ptr<QelLabel> statusLabel;

    // What the main component does after the page's change message
    // (MidiSetupCommand), with the chosen list position for 300 and 302.
    int pendingCommand = 0;
    int pendingIndex = 0;

    juce::StringArray inputNames, outputNames;
    int selectedInput = 0, selectedOutput = 0;
    bool inputOpen = false, outputOpen = false;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void qelbutStateChanged (QelBut* button) override;
    void globalPanelEvent (int code, int value) override;

private:
    void showPortMenu (int command);
    void showSysexSizeMenu();
    void raiseCommand (int command, int index);
    void paintPortField (juce::Graphics& g, int y, const juce::String& text, bool open);

    MidiCntrState* state;
    std::unique_ptr<juce::Label> hintLabel;
    std::unique_ptr<Global_Container> globalPanel;
    bool panelOpen = false;
    double panelCloseDueAt = 0.0;
    std::unique_ptr<QelLabel> sysexSizeLabel;
    std::unique_ptr<QelBut> okButton;
    std::unique_ptr<QelBut> globalsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDI_Setup)
};
