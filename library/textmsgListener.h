#pragma once

// Told the answer to a question of a TextInputCont, with the tag and the
// detail the owner chose when asking.
class textmsgListener
{
public:
    virtual ~textmsgListener() = default;
    virtual void textAccepted (int tag, int detail) = 0;    // "OK" (1201)
    virtual void textDeclined (int tag, int detail) = 0;    // "NO" (1200)
    virtual void textCancelled (int tag, int detail) = 0;   // "Cancel" (1202)
};
