#pragma once

// Hears the global settings panel: code 2222 with value 0 when its close box
// is clicked. The MIDI setup page listens and closes the panel a moment later.
class Global_Listener
{
public:
    virtual ~Global_Listener() = default;
    virtual void globalPanelEvent (int code, int value) = 0;
};
