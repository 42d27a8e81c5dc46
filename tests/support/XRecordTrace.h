#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// What every client asks of the X server about the keyboard focus, and the
// presses of the mouse, as the server takes them (the X RECORD extension, on
// connections of the trace's own), from construction until stop() or
// destruction. (No X11 type appears here: X11's names clash with JUCE's.)
namespace testing_support
{
    class XRecordTrace
    {
    public:
        struct FocusRequest
        {
            unsigned long client = 0;   // the client's resource base
            unsigned long window = 0;
            unsigned long time = 0;     // 0: CurrentTime (untimed)
        };

        XRecordTrace();
        ~XRecordTrace();

        bool isRecording() const noexcept   { return recording; }

        // Waits until the server has handed over everything up to now, and
        // stops.
        void stop();

        // The focus requests made so far by the client that made window.
        std::vector<FocusRequest> focusRequestsOf (unsigned long window) const;

        // The times of the presses of a mouse button so far.
        std::vector<unsigned long> pressTimes() const;

        // The resource base of the client that made window.
        static unsigned long clientOf (unsigned long window);

    private:
        struct State;
        std::shared_ptr<State> state;
        bool recording = false;

        JUCE_DECLARE_NON_COPYABLE (XRecordTrace)
    };
}
