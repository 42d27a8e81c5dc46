#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

// Where file dialogs and the yes/no questions that go with them are shown.
// Both always answer asynchronously on the message thread. The product uses
// the system's own dialogs on Windows (WindowsFileDialogs.h), elsewhere
// windows of its own built from JUCE's file browser (DialogWindows.h); neither
// holds a component modal. Tests install a runner that answers from a script.
//
// owner is the plug-in's component that asks (the editor's main component, a
// page of the librarian): the dialog belongs to the window that holds it. It
// may be null (nothing of the plug-in's asks, as in some tests).
class FileChooserRunner
{
public:
    virtual ~FileChooserRunner() = default;

    // Shows a file dialog. flags are FileBrowserComponent flags; filter holds
    // the patterns separated by ";". result gets the chosen file, or File()
    // when the dialog was dismissed.
    virtual void launch (juce::Component* owner,
                         const juce::String& title,
                         const juce::File& startFile,
                         const juce::String& filter,
                         int flags,
                         std::function<void (const juce::File&)> result) = 0;

    // Asks a question with the answers "Yes" and "No"; answer gets true for yes.
    virtual void askYesNo (juce::Component* owner,
                           const juce::String& title,
                           const juce::String& message,
                           std::function<void (bool)> answer) = 0;

    // Brings the dialog or question that shows to the front, with the
    // keyboard (a press on a window of the plug-in that it holds still).
    // Nothing where the window system does so itself.
    virtual void bringToFront() {}

    // The product's dialogs on this platform. A dialog still open when the
    // runner is deleted is closed without calling back.
    static std::unique_ptr<FileChooserRunner> createForPlatform();
};
