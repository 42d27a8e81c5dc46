#pragma once

// Told the answer of the SET CURRENT panel (TextSetCurCont): "OK" with the
// chosen preset slot, or "CANCEL".
class textSetCurListener
{
public:
    virtual ~textSetCurListener() = default;
    virtual void setCurrentAccepted (int slot) = 0;
    virtual void setCurrentCancelled() = 0;
};
