#pragma once

// Plain integer codes of the editor shell: button ids handled by the main
// component, push-button styles and the program display's click zones.

// Ids of the buttons whose clicks reach MainComp::qelbutClicked.
namespace EditorButtonId
{
    constexpr int recallEditBuffer = 70;   // carried by no button
    constexpr int receive          = 71;   // "Recv"
    constexpr int edit             = 73;   // "EDIT"
    constexpr int file             = 75;   // "FILE"
    constexpr int midi             = 77;   // "MIDI"
    constexpr int program          = 97;   // "PROGRAM" on the sequencer page
    constexpr int sequencer        = 98;   // "SEQUENCER" on the editor page
    constexpr int bank             = 99;   // "BANK"
    constexpr int send             = 701;  // "Send"
    constexpr int pref             = 730;  // "PREF", never seen
    constexpr int write            = 969;  // "WRITE"
}

// Look and mouse behaviour of a QelBut.
namespace QelButStyle
{
    constexpr int checkBox     = 1;
    constexpr int painted      = 5;
    constexpr int image        = 99;
    constexpr int barButton    = 130;
    constexpr int barButtonFlat = 135;   // as barButton, without the bottom line
    constexpr int dialogButton = 140;
}

// Commands the sequencer page leaves for the main component.
namespace SeqPanelCommand
{
    constexpr int allTracks   = 500;   // the four tracks are shown again
    constexpr int singleTrack = 501;   // one track is shown alone
}

// Commands the MIDI setup page leaves for the main component.
namespace MidiSetupCommand
{
    constexpr int checkConnection = 201;
    constexpr int ok              = 203;
    constexpr int restartScan     = 211;
    constexpr int inputChosen     = 300;   // index: position in the input list, 0 "NONE"
    constexpr int saveSettings    = 301;
    constexpr int outputChosen    = 302;   // index: position in the output list, 0 "NONE"
}

// Commands the bank page leaves for the main component.
namespace BankPageCommand
{
    constexpr int programCellMenu     = 90;
    constexpr int bankMenu            = 201;
    constexpr int toggleUseLoadedData = 206;
    constexpr int bankFileMenu        = 890;
    constexpr int midiMenu            = 891;
}

// The connection status shown in the top bar and on the MIDI setup page.
namespace StatusText
{
    constexpr const char* online  = "DSI:  MOPHO DSK ON-LINE";
    constexpr const char* offline = "OFF-LINE";
}

// Zone of the last press on an LCD_Comp.
namespace LcdClickZone
{
    constexpr int programNumber = 1;   // upper left
    constexpr int nameLine      = 2;   // lower part
    constexpr int category      = 3;   // upper right
}
