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

// Zone of the last press on an LCD_Comp.
namespace LcdClickZone
{
    constexpr int programNumber = 1;   // upper left
    constexpr int nameLine      = 2;   // lower part
    constexpr int category      = 3;   // upper right
}
