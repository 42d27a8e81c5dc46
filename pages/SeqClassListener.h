#pragma once

// Told by a step track (SeqClass) what it asks of its page. The only code is
// 69: the track with index `track` asks to be shown alone (extra is 0).
class SeqClassListener
{
public:
    virtual ~SeqClassListener() = default;
    virtual void seqTrackEvent (int code, int track, int extra) = 0;
};
