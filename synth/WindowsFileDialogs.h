#pragma once

#include "synth/FileChooserRunner.h"
#include <memory>

// The system's own dialogs on Windows: the common item dialogs for opening
// and saving a file (recent places, network folders, search, typed paths
// completed, and for a save the system's question before replacing a file)
// and a system message box for a yes/no question. Each belongs to the
// top-level window that holds the owner component (the host's window that
// holds the editor, or the librarian's window), which it keeps from input
// while it shows, as the system's dialogs do.
//
// A dialog runs its modal loop on a thread of its own: the plug-in's message
// thread (on Windows the host's own interface thread) runs no modal loop and
// nothing of the module is held modal in JUCE's sense, so the host can close
// the editor at any moment. The answer comes to the message thread once,
// after the dialog has left the screen.
//
// One dialog at a time: a new one closes the one before. Deleting the runner
// (on the message thread) closes a dialog still showing, together with any
// question the dialog put over itself, and returns once its thread has ended;
// no answer comes afterwards. While it waits, the message thread handles only
// the messages other threads send to its windows (the dialog's thread gives
// the owner window back its input and its activation that way), none that were
// posted.
//
// Built on Windows only (elsewhere FileChooserRunner::createForPlatform makes
// the plug-in's own dialog windows).
class WindowsFileDialogs : public FileChooserRunner
{
public:
    WindowsFileDialogs();
    ~WindowsFileDialogs() override;

    void launch (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                 const juce::String& filter, int flags, std::function<void (const juce::File&)> result) override;

    void askYesNo (juce::Component* owner, const juce::String& title, const juce::String& message,
                   std::function<void (bool)> answer) override;

    class DialogThread;

private:
    std::unique_ptr<DialogThread> current;

    JUCE_DECLARE_NON_COPYABLE (WindowsFileDialogs)
};
