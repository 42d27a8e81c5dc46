/*
 * Watches the X server through the RECORD extension. The constructor opens two connections. The
 * control connection creates a context covering SetInputFocus requests and ButtonPress events from
 * all clients. A reader thread blocks on the data connection in XRecordEnableContext, and
 * State::intercept runs on that thread for each record, appending to vectors under the State's
 * mutex. The query methods copy those vectors under the same mutex, and stop() disables the
 * context from the control connection so the reader returns and can be joined.
 */
#include "support/XRecordTrace.h"
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace testing_support
{
    namespace
    {
        // The server's resource-id mask: every client's ids share its upper
        // bits (its base). Xvfb gives the same mask to every client.
        constexpr unsigned long resourceMask = 0x1fffff;
    }

    // Shared by the object, the reader thread and intercept (as a raw pointer), so it must outlive
    // the reader, which stop() joins before the destructor closes either connection.
    struct XRecordTrace::State
    {
        // The data connection is given over wholly to the blocking enable call, so creating,
        // disabling and freeing the context go through control.
        Display* control = nullptr;
        Display* data = nullptr;
        XRecordContext context = 0;
        std::thread reader;

        mutable std::mutex lock;
        std::condition_variable started;
        bool hasStarted = false;
        std::vector<FocusRequest> requests;
        std::vector<unsigned long> presses;

        // Runs on the reader thread once per record and owns d, freeing it at the end whatever the
        // category.
        static void intercept (XPointer closure, XRecordInterceptData* d)
        {
            auto& self = *reinterpret_cast<State*> (closure);

            if (d->category == XRecordStartOfData)
            {
                {
                    const std::lock_guard<std::mutex> sl (self.lock);
                    self.hasStarted = true;
                }

                // Notified after the lock is released, so the waiting constructor can take it at
                // once.
                self.started.notify_all();
            }
            else if (d->data_len > 0 && d->data != nullptr)
            {
                const std::lock_guard<std::mutex> sl (self.lock);

                // A client record holds the raw request, whose first byte is the major opcode; the
                // sender is tagged by its resource base.
                if (d->category == XRecordFromClient && d->data[0] == X_SetInputFocus)
                {
                    const auto* r = reinterpret_cast<const xSetInputFocusReq*> (d->data);
                    self.requests.push_back ({ d->id_base, (unsigned long) r->focus, (unsigned long) r->time });
                }
                else if (d->category == XRecordFromServer)
                {
                    const auto* e = reinterpret_cast<const xEvent*> (d->data);

                    // The top bit of an event type marks one sent with SendEvent; masking it off
                    // counts those presses too.
                    if ((e->u.u.type & 0x7f) == ButtonPress)
                        self.presses.push_back ((unsigned long) e->u.keyButtonPointer.time);
                }
            }

            XRecordFreeData (d);
        }
    };

    XRecordTrace::XRecordTrace()
        : state (std::make_shared<State>())
    {
        auto& s = *state;
        s.control = XOpenDisplay (nullptr);
        s.data = XOpenDisplay (nullptr);
        int major = 0, minor = 0;

        // On any failure no thread starts and recording stays false, so stop() returns at once and
        // the destructor only closes what opened.
        if (s.control == nullptr || s.data == nullptr || ! XRecordQueryVersion (s.control, &major, &minor))
            return;

        XRecordClientSpec clients = XRecordAllClients;
        XRecordRange* ranges[2] = { XRecordAllocRange(), XRecordAllocRange() };
        ranges[0]->core_requests.first = ranges[0]->core_requests.last = X_SetInputFocus;
        ranges[1]->device_events.first = ranges[1]->device_events.last = ButtonPress;

        s.context = XRecordCreateContext (s.control, XRecordFromServerTime, &clients, 1, ranges, 2);
        XFree (ranges[0]);
        XFree (ranges[1]);

        if (s.context == 0)
            return;

        // Makes sure the context exists on the server before the data connection names it.
        XSync (s.control, False);

        // The data connection blocks in the recording until it is disabled.
        s.reader = std::thread ([raw = state.get()]
        {
            XRecordEnableContext (raw->data, raw->context, State::intercept, reinterpret_cast<XPointer> (raw));
        });

        // Recording once the server says the context is enabled (its first
        // data).
        std::unique_lock<std::mutex> sl (s.lock);
        // After ten seconds without the first record, recording stays false even though the reader
        // may be running; stop() still joins it.
        recording = s.started.wait_for (sl, std::chrono::seconds (10), [&s] { return s.hasStarted; });
    }

    XRecordTrace::~XRecordTrace()
    {
        stop();

        if (state->control != nullptr)
        {
            if (state->context != 0)
                XRecordFreeContext (state->control, state->context);

            XCloseDisplay (state->control);
        }

        if (state->data != nullptr)
            XCloseDisplay (state->data);
    }

    void XRecordTrace::stop()
    {
        auto& s = *state;

        // True both when the constructor failed early and after an earlier stop(), so either case
        // returns.
        if (! s.reader.joinable())
            return;

        // Everything the server took before this round trip has been handed
        // over once the recording ends.
        XSync (s.control, False);
        // Disabling makes the blocking enable call on the data connection return, so the join
        // below can finish.
        XRecordDisableContext (s.control, s.context);
        XSync (s.control, False);
        s.reader.join();
        recording = false;
    }

    // Keeps only the client's base bits: for example 0x1400005 gives 0x1400000, the same as any
    // other id that client made.
    unsigned long XRecordTrace::clientOf (unsigned long window)
    {
        return window & ~resourceMask;
    }

    std::vector<XRecordTrace::FocusRequest> XRecordTrace::focusRequestsOf (unsigned long window) const
    {
        const std::lock_guard<std::mutex> sl (state->lock);
        std::vector<FocusRequest> found;

        // Matches by client, not window: every focus request from the window's client is returned,
        // whatever window it named, in arrival order.
        for (const auto& r : state->requests)
            if (r.client == clientOf (window))
                found.push_back (r);

        return found;
    }

    std::vector<unsigned long> XRecordTrace::pressTimes() const
    {
        const std::lock_guard<std::mutex> sl (state->lock);
        return state->presses;
    }
}
