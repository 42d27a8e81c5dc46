#pragma once

// Told what happens in the preset list (Plugin_File): a row selected by a
// press (code 65, then 88 or 90 after a right click) and a double click.
class PlugFileListener
{
public:
    virtual ~PlugFileListener() = default;
    virtual void presetRowSelected (int code, int row) = 0;
    virtual void presetRowDoubleClicked (int, int) = 0;
};
