#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// Deletes components a moment later, on the message thread. A component handed
// over is hidden and leaves its parent at once, so it can be handed over from
// inside one of its own callbacks (a "CANCEL" click that closes the overlay
// holding the button) and is deleted after that callback has returned.
// Whatever is still pending goes with the deleter.
class DeferredDeleter : private juce::AsyncUpdater
{
public:
    DeferredDeleter() = default;
    ~DeferredDeleter() override;

    void deleteSoon (std::unique_ptr<juce::Component> component);

    // Deletes everything pending now (never from inside a pending component's callback).
    void deleteAllNow();

    int getNumPending() const noexcept  { return pending.size(); }

private:
    void handleAsyncUpdate() override;

    juce::OwnedArray<juce::Component> pending;

    JUCE_DECLARE_NON_COPYABLE (DeferredDeleter)
};
