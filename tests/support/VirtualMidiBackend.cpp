/*
 * Simulates MIDI devices inside the test process; every handle made by share() and every port it
 * opens points at one Hub holding the device lists, per-identifier counts, open input states,
 * output records and wire receivers. Output calls are recorded as OutputEvents under mutex, and
 * their bytes go to the connected receiver under wireMutex. Every path that touches a wire takes
 * wireMutex before mutex, so bytes reach a receiver in the same order as the records. Each opened
 * input has an InputState whose deliverMutex serialises deliveries with start, stop and close. A
 * hub thread drains a queue of deliveries, and held outputs make openers and senders wait on
 * holdsChanged until the test releases them.
 */
#include "support/VirtualMidiBackend.h"
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

using namespace juce;

namespace testing_support
{
    // Copies exactly getRawDataSize() bytes from the message's raw data, so a three-byte note-on
    // becomes a vector of three bytes.
    std::vector<uint8> bytesOf (const MidiMessage& message)
    {
        const auto* raw = message.getRawData();
        return std::vector<uint8> (raw, raw + message.getRawDataSize());
    }

    //==============================================================================
    struct VirtualMidiBackend::Hub
    {
        // Shared by openInputs and by the port, so a delivery that has already fetched it can
        // still run after the port is closed; it then sees open false and returns false.
        struct InputState
        {
            // deliver holds this while the callback runs, and stop and the port's destructor take
            // it, so they return only after a delivery in progress has finished.
            std::mutex deliverMutex;            // held for the length of one delivery
            MidiInputCallback* callback = nullptr;
            bool started = false;
            bool open = true;
        };

        // Created on first use by operator[] and kept after every port for the identifier is
        // closed, so records and the receiver survive closing and reopening; all ports of one
        // identifier share it.
        struct OutputState
        {
            std::vector<OutputEvent> events;
            // Whole messages (not blocks) from sendBlockOfMessages calls made while threadRunning
            // is false; startBackgroundThread puts them on the wire and clearAllPendingMessages
            // drops them.
            std::vector<std::vector<uint8>> pending;   // blocks waiting for the background thread
            bool threadRunning = false;
            WireReceiver receiver;
        };

        // The thread starts from the initializer list; inputThread is declared last, so the queue,
        // its mutex and the flags it reads are already constructed.
        Hub() : inputThread ([this] { runInputThread(); }) {}

        // quitting is set under queueMutex so the thread cannot miss the notification between its
        // check and its wait; items still queued are dropped, not delivered.
        ~Hub()
        {
            {
                const std::lock_guard<std::mutex> sl (queueMutex);
                quitting = true;
            }

            queueChanged.notify_all();
            inputThread.join();
        }

        //==============================================================================
        std::shared_ptr<InputState> inputState (const String& identifier) const
        {
            const std::lock_guard<std::mutex> sl (mutex);
            const auto found = openInputs.find (identifier);
            return found != openInputs.end() ? found->second : nullptr;
        }

        // Returns false when nothing is open under the identifier, when the port is closed or not
        // started, or when no callback was given; the callback gets a null source.
        bool deliver (const String& identifier, const MidiMessage& message)
        {
            const auto state = inputState (identifier);

            if (state == nullptr)
                return false;

            const std::lock_guard<std::mutex> sl (state->deliverMutex);

            if (! state->open || ! state->started || state->callback == nullptr)
                return false;

            state->callback->handleIncomingMidiMessage (nullptr, message);
            return true;
        }

        // Puts bytes on an output's wire (caller holds wireMutex, not mutex).
        void putOnWire (const String& identifier, const std::vector<std::vector<uint8>>& messages)
        {
            // The receiver is copied under mutex and called without it, so the receiver runs with
            // only the caller's wireMutex held.
            WireReceiver receiver;

            {
                const std::lock_guard<std::mutex> sl (mutex);
                receiver = outputStates[identifier].receiver;
            }

            if (receiver)
                for (const auto& m : messages)
                    receiver (m.data(), (int) m.size());
        }

        //==============================================================================
        void runInputThread()
        {
            // Takes one item at a time and releases queueMutex while delivering, so
            // deliverFromInputThread can queue more meanwhile; busy tells waitForInputThread that
            // a popped item is still being delivered.
            std::unique_lock<std::mutex> sl (queueMutex);

            for (;;)
            {
                queueChanged.wait (sl, [this] { return quitting || ! queue.empty(); });

                // Checked before the queue, so items left at destruction are never delivered.
                if (quitting)
                    return;

                auto item = std::move (queue.front());
                queue.pop_front();
                busy = true;
                sl.unlock();

                deliver (item.first, item.second);

                sl.lock();
                busy = false;
                // Wakes waitForInputThread after each delivery, as well as the thread itself when
                // more work arrived.
                queueChanged.notify_all();
            }
        }

        // Lock order: wireMutex before mutex. putOnWire and the deliver path take mutex only
        // briefly and never nest it inside deliverMutex.
        mutable std::mutex mutex;   // device lists, records, counts, open inputs
        std::mutex wireMutex;       // keeps the wire in the order of the records
        std::vector<Device> inputs, outputs;
        StringArray refused;
        std::map<String, Counts> inputCounts, outputCounts;
        std::map<String, std::shared_ptr<InputState>> openInputs;
        std::map<String, OutputState> outputStates;

        // Outputs whose opening or sending waits until released, and how many
        // openers and senders wait.
        StringArray heldOpenings, heldSendings;
        // Read by waitForHeldOpener and waitForHeldSender; they rise while a caller is blocked in
        // waitWhileHeld.
        int openersWaiting = 0, sendersWaiting = 0;
        std::condition_variable holdsChanged;   // with mutex

        // Waits while the output is held in list, counted in waiting (caller holds mutex).
        void waitWhileHeld (std::unique_lock<std::mutex>& sl, const StringArray& list, int& waiting, const String& identifier)
        {
            // Returns at once for an output that is not held. Otherwise the count is raised and
            // holdsChanged notified so a test waiting for a held caller wakes. The wait releases
            // mutex until setHeld removes the identifier.
            if (! list.contains (identifier))
                return;

            ++waiting;
            holdsChanged.notify_all();
            holdsChanged.wait (sl, [&] { return ! list.contains (identifier); });
            --waiting;
        }

        std::mutex queueMutex;
        std::condition_variable queueChanged;
        std::deque<std::pair<String, MidiMessage>> queue;
        bool busy = false, quitting = false;
        std::thread inputThread;
    };

    //==============================================================================
    namespace
    {
        // An input port bound to one identifier and to the InputState openInput created for it.
        class VirtualInputPort : public MidiInputPort
        {
        public:
            VirtualInputPort (std::shared_ptr<VirtualMidiBackend::Hub> h, const String& id,
                              std::shared_ptr<VirtualMidiBackend::Hub::InputState> s)
                : hub (std::move (h)), identifier (id), state (std::move (s)) {}

            // stop comes first so a started port counts a stop before its close. Clearing open and
            // the callback under deliverMutex waits for any delivery still running.
            ~VirtualInputPort() override
            {
                stop();

                {
                    const std::lock_guard<std::mutex> sl (state->deliverMutex);
                    state->open = false;
                    state->callback = nullptr;
                }

                const std::lock_guard<std::mutex> sl (hub->mutex);
                hub->inputCounts[identifier].closes++;

                // Erased only while the map still holds this port's state. A later openInput for
                // the same identifier has replaced the entry, and erasing it would cut off the
                // newer port.
                if (const auto found = hub->openInputs.find (identifier); found != hub->openInputs.end() && found->second == state)
                    hub->openInputs.erase (found);
            }

            // Each call counts a start, even on a port that is already started.
            void start() override
            {
                {
                    const std::lock_guard<std::mutex> sl (state->deliverMutex);
                    state->started = true;
                }

                const std::lock_guard<std::mutex> sl (hub->mutex);
                hub->inputCounts[identifier].starts++;
            }

            // A stop is counted only when the port was started, so the destructor's own stop adds
            // nothing after an explicit one.
            void stop() override
            {
                bool wasStarted = false;

                {
                    // Waits for a delivery in progress.
                    const std::lock_guard<std::mutex> sl (state->deliverMutex);
                    wasStarted = state->started;
                    state->started = false;
                }

                if (wasStarted)
                {
                    const std::lock_guard<std::mutex> sl (hub->mutex);
                    hub->inputCounts[identifier].stops++;
                }
            }

        private:
            std::shared_ptr<VirtualMidiBackend::Hub> hub;
            String identifier;
            std::shared_ptr<VirtualMidiBackend::Hub::InputState> state;
        };

        // An output port that records each call in the shared OutputState and forwards bytes to
        // the wire.
        class VirtualOutputPort : public MidiOutputPort
        {
        public:
            using Event = VirtualMidiBackend::OutputEvent;

            VirtualOutputPort (std::shared_ptr<VirtualMidiBackend::Hub> h, const String& id)
                : hub (std::move (h)), identifier (id) {}

            // Queued blocks are dropped and threadRunning cleared, but no event is recorded for
            // the close, only a count.
            ~VirtualOutputPort() override
            {
                const std::lock_guard<std::mutex> wire (hub->wireMutex);
                const std::lock_guard<std::mutex> sl (hub->mutex);
                auto& out = hub->outputStates[identifier];
                out.pending.clear();
                out.threadRunning = false;
                hub->outputCounts[identifier].closes++;
            }

            // The event is recorded before threadRunning is set, so a startThread after a stop
            // shows threadRunning false. For example, two blocks sent while stopped leave both
            // blocks' messages in pending; this swaps them out and puts them on the wire in order,
            // still under wireMutex, so they precede any later block.
            void startBackgroundThread() override
            {
                const std::lock_guard<std::mutex> wire (hub->wireMutex);
                std::vector<std::vector<uint8>> waiting;

                {
                    const std::lock_guard<std::mutex> sl (hub->mutex);
                    auto& out = hub->outputStates[identifier];
                    record (out, Event::startThread);
                    out.threadRunning = true;
                    waiting.swap (out.pending);
                    hub->outputCounts[identifier].starts++;
                }

                hub->putOnWire (identifier, waiting);
            }

            void stopBackgroundThread() override
            {
                const std::lock_guard<std::mutex> wire (hub->wireMutex);
                const std::lock_guard<std::mutex> sl (hub->mutex);
                auto& out = hub->outputStates[identifier];
                record (out, Event::stopThread);
                out.threadRunning = false;
                hub->outputCounts[identifier].stops++;
            }

            void clearAllPendingMessages() override
            {
                const std::lock_guard<std::mutex> wire (hub->wireMutex);
                const std::lock_guard<std::mutex> sl (hub->mutex);
                auto& out = hub->outputStates[identifier];
                record (out, Event::clearPending);
                out.pending.clear();
            }

            // startAt, samplesPerSecond and the sample positions are only recorded; the bytes go
            // to the wire at once, in buffer order, with no timing applied.
            void sendBlockOfMessages (const MidiBuffer& buffer, double startAt, double samplesPerSecond) override
            {
                Event event;
                event.kind = Event::block;
                event.startAt = startAt;
                event.samplesPerSecond = samplesPerSecond;

                for (const auto meta : buffer)
                {
                    event.messages.emplace_back (meta.data, meta.data + meta.numBytes);
                    event.positions.push_back (meta.samplePosition);
                }

                {
                    // The hold is waited out before wireMutex is taken, and the wait releases
                    // mutex, so other outputs, connectWire and the test's queries keep working
                    // while this sender is held.
                    std::unique_lock<std::mutex> sl (hub->mutex);
                    hub->waitWhileHeld (sl, hub->heldSendings, hub->sendersWaiting, identifier);
                }

                const std::lock_guard<std::mutex> wire (hub->wireMutex);
                bool sendNow = false;

                {
                    const std::lock_guard<std::mutex> sl (hub->mutex);
                    auto& out = hub->outputStates[identifier];
                    event.threadRunning = out.threadRunning;
                    sendNow = out.threadRunning;

                    // With the background thread stopped, the block's messages wait in pending
                    // instead of reaching the receiver.
                    if (! sendNow)
                        for (const auto& m : event.messages)
                            out.pending.push_back (m);

                    out.events.push_back (event);
                }

                if (sendNow)
                    hub->putOnWire (identifier, event.messages);
            }

            // Never held and never queued: the piece goes on the wire even while the background
            // thread is stopped.
            void sendMessageNow (const MidiMessage& message) override
            {
                Event event;
                event.kind = Event::sendNow;
                event.messages.push_back (bytesOf (message));

                const std::lock_guard<std::mutex> wire (hub->wireMutex);

                {
                    const std::lock_guard<std::mutex> sl (hub->mutex);
                    auto& out = hub->outputStates[identifier];
                    event.threadRunning = out.threadRunning;
                    out.events.push_back (event);
                }

                hub->putOnWire (identifier, event.messages);
            }

        private:
            // Records a control event with the background thread's state as it was before the call
            // changes it; the caller holds mutex.
            static void record (VirtualMidiBackend::Hub::OutputState& out, Event::Kind kind)
            {
                Event event;
                event.kind = kind;
                event.threadRunning = out.threadRunning;
                out.events.push_back (event);
            }

            std::shared_ptr<VirtualMidiBackend::Hub> hub;
            String identifier;
        };

        Array<MidiDeviceInfo> infosOf (const std::vector<VirtualMidiBackend::Device>& devices)
        {
            Array<MidiDeviceInfo> infos;

            for (const auto& d : devices)
                infos.add (MidiDeviceInfo (d.name, d.identifier));

            return infos;
        }
    }

    //==============================================================================
    VirtualMidiBackend::VirtualMidiBackend() : hub (std::make_shared<Hub>()) {}
    // Used only by share(), so every handle and every port it opens keeps the same hub alive.
    VirtualMidiBackend::VirtualMidiBackend (std::shared_ptr<Hub> sharedHub) : hub (std::move (sharedHub)) {}
    VirtualMidiBackend::~VirtualMidiBackend() = default;

    std::unique_ptr<MidiBackend> VirtualMidiBackend::share() const
    {
        return std::unique_ptr<MidiBackend> (new VirtualMidiBackend (hub));
    }

    void VirtualMidiBackend::setInputs (const std::vector<Device>& devices)
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        hub->inputs = devices;
    }

    void VirtualMidiBackend::setOutputs (const std::vector<Device>& devices)
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        hub->outputs = devices;
    }

    // Affects only later openInput and openOutput calls; ports already open stay open.
    void VirtualMidiBackend::refuseOpening (const String& identifier, bool refuse)
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);

        if (refuse)
            hub->refused.addIfNotAlreadyThere (identifier);
        else
            hub->refused.removeString (identifier);
    }

    namespace
    {
        void setHeld (VirtualMidiBackend::Hub& hub, StringArray& list, const String& identifier, bool hold)
        {
            const std::lock_guard<std::mutex> sl (hub.mutex);

            if (hold)
                list.addIfNotAlreadyThere (identifier);
            else
                list.removeString (identifier);

            // Wakes held callers so they recheck their list, and also wakes waitForWaiting, which
            // then rechecks its count.
            hub.holdsChanged.notify_all();
        }

        // Returns true at once if a caller is already held. The count is read under mutex, and
        // waitWhileHeld raises it and notifies under the same mutex.
        bool waitForWaiting (VirtualMidiBackend::Hub& hub, const int& waiting, int timeoutMilliseconds)
        {
            std::unique_lock<std::mutex> sl (hub.mutex);
            return hub.holdsChanged.wait_for (sl, std::chrono::milliseconds (timeoutMilliseconds),
                                                 [&] { return waiting > 0; });
        }
    }

    void VirtualMidiBackend::holdOpening (const String& identifier, bool hold)
    {
        setHeld (*hub, hub->heldOpenings, identifier, hold);
    }

    bool VirtualMidiBackend::waitForHeldOpener (int timeoutMilliseconds)
    {
        return waitForWaiting (*hub, hub->openersWaiting, timeoutMilliseconds);
    }

    void VirtualMidiBackend::holdSending (const String& identifier, bool hold)
    {
        setHeld (*hub, hub->heldSendings, identifier, hold);
    }

    bool VirtualMidiBackend::waitForHeldSender (int timeoutMilliseconds)
    {
        return waitForWaiting (*hub, hub->sendersWaiting, timeoutMilliseconds);
    }

    Array<MidiDeviceInfo> VirtualMidiBackend::getAvailableInputs()
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        return infosOf (hub->inputs);
    }

    Array<MidiDeviceInfo> VirtualMidiBackend::getAvailableOutputs()
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        return infosOf (hub->outputs);
    }

    // A refusal is counted under the identifier whether the device is absent from the list or
    // marked refused. Opening an input that is already open replaces its entry, so later
    // deliveries reach only the newest port's callback.
    std::unique_ptr<MidiInputPort> VirtualMidiBackend::openInput (const String& identifier, MidiInputCallback* callback)
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        const bool present = std::any_of (hub->inputs.begin(), hub->inputs.end(),
                                          [&] (const Device& d) { return d.identifier == identifier; });

        if (! present || hub->refused.contains (identifier))
        {
            hub->inputCounts[identifier].refusals++;
            return nullptr;
        }

        auto state = std::make_shared<Hub::InputState>();
        state->callback = callback;
        hub->openInputs[identifier] = state;
        hub->inputCounts[identifier].opens++;
        return std::make_unique<VirtualInputPort> (hub, identifier, state);
    }

    std::unique_ptr<MidiOutputPort> VirtualMidiBackend::openOutput (const String& identifier)
    {
        std::unique_lock<std::mutex> sl (hub->mutex);
        // The hold is waited out before the presence check, so a device removed from the list or
        // refused while the opener was held is refused.
        hub->waitWhileHeld (sl, hub->heldOpenings, hub->openersWaiting, identifier);

        const bool present = std::any_of (hub->outputs.begin(), hub->outputs.end(),
                                          [&] (const Device& d) { return d.identifier == identifier; });

        if (! present || hub->refused.contains (identifier))
        {
            hub->outputCounts[identifier].refusals++;
            return nullptr;
        }

        hub->outputCounts[identifier].opens++;
        // Several ports may be open for one identifier; they share one OutputState and its events.
        return std::make_unique<VirtualOutputPort> (hub, identifier);
    }

    //==============================================================================
    std::vector<VirtualMidiBackend::OutputEvent> VirtualMidiBackend::outputEvents (const String& identifier) const
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        const auto found = hub->outputStates.find (identifier);
        // Returns a copy, so the test can read it while senders keep recording.
        return found != hub->outputStates.end() ? found->second.events : std::vector<OutputEvent>();
    }

    // Built from the records of calls, not from the wire, so it includes block messages still
    // waiting in pending or dropped by clearing.
    std::vector<std::vector<uint8>> VirtualMidiBackend::sentMessages (const String& identifier) const
    {
        std::vector<std::vector<uint8>> messages;

        for (const auto& event : outputEvents (identifier))
            if (event.kind == OutputEvent::block || event.kind == OutputEvent::sendNow)
                messages.insert (messages.end(), event.messages.begin(), event.messages.end());

        return messages;
    }

    std::vector<uint8> VirtualMidiBackend::sentBytes (const String& identifier) const
    {
        std::vector<uint8> bytes;

        for (const auto& m : sentMessages (identifier))
            bytes.insert (bytes.end(), m.begin(), m.end());

        return bytes;
    }

    // Only the events go; pending messages, counts and the receiver stay.
    void VirtualMidiBackend::clearOutputLog (const String& identifier)
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        hub->outputStates[identifier].events.clear();
    }

    void VirtualMidiBackend::connectWire (const String& outputIdentifier, WireReceiver receiver)
    {
        // Waits for bytes on their way to the old receiver.
        const std::lock_guard<std::mutex> wire (hub->wireMutex);
        // Holding wireMutex first means any putOnWire in progress finishes with the old receiver
        // before the new one is set.
        const std::lock_guard<std::mutex> sl (hub->mutex);
        hub->outputStates[outputIdentifier].receiver = std::move (receiver);
    }

    //==============================================================================
    bool VirtualMidiBackend::isInputStarted (const String& identifier) const
    {
        // False once the port is closed, because its state has left openInputs.
        const auto state = hub->inputState (identifier);

        if (state == nullptr)
            return false;

        const std::lock_guard<std::mutex> sl (state->deliverMutex);
        return state->open && state->started;
    }

    bool VirtualMidiBackend::deliver (const String& identifier, const MidiMessage& message)
    {
        return hub->deliver (identifier, message);
    }

    // The result of the later delivery is discarded, so a message for an input that is closed or
    // not started by then is silently dropped.
    void VirtualMidiBackend::deliverFromInputThread (const String& identifier, const MidiMessage& message)
    {
        {
            const std::lock_guard<std::mutex> sl (hub->queueMutex);
            hub->queue.emplace_back (identifier, message);
        }

        hub->queueChanged.notify_all();
    }

    bool VirtualMidiBackend::waitForInputThread (int timeoutMilliseconds)
    {
        std::unique_lock<std::mutex> sl (hub->queueMutex);
        // True only when the queue is empty and no popped item is still being delivered; false on
        // timeout.
        return hub->queueChanged.wait_for (sl, std::chrono::milliseconds (timeoutMilliseconds),
                                           [this] { return hub->queue.empty() && ! hub->busy; });
    }

    // Zero counts for an identifier that was never opened or refused.
    VirtualMidiBackend::Counts VirtualMidiBackend::inputCounts (const String& identifier) const
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        const auto found = hub->inputCounts.find (identifier);
        return found != hub->inputCounts.end() ? found->second : Counts();
    }

    VirtualMidiBackend::Counts VirtualMidiBackend::outputCounts (const String& identifier) const
    {
        const std::lock_guard<std::mutex> sl (hub->mutex);
        const auto found = hub->outputCounts.find (identifier);
        return found != hub->outputCounts.end() ? found->second : Counts();
    }
}
