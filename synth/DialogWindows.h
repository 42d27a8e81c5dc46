#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

// The windows of the plug-in's own file dialogs and questions. Each is a
// window on the desktop, shown over the plug-in's component that asked for it
// (the editor, a page of the librarian): on X11 it belongs to the top-level
// window that holds that component (the host's window that holds the editor,
// the librarian's window), so window managers keep it in front of that
// window, give the focus back there when it goes, and let an application the
// user activates come above it, unless a window of the plug-in's that stays
// on top of every window shows (the librarian's): then the dialog does too;
// elsewhere it stays on top of every window. It
// takes the keyboard when shown and answers once: on the message
// loop after the user's choice, with the window already hidden, and never
// after the window is deleted (deleting it closes it without an answer). None
// holds a component modal: a host may close the editor whose menu opened one
// at any moment, and the editor is deleted then and there (JUCE's plug-in
// wrappers put off deleting an editor while any component of the module is
// modal).
class AnsweringWindow : public juce::DocumentWindow
{
public:
    ~AnsweringWindow() override;

    // Over owner (centred on it, within its screen; centred on the screen
    // when owner is null) at the given size, in front of it, with the keyboard.
    void showOver (const juce::Component* owner, int width, int height);

    bool isAnswered() const noexcept   { return answered; }

    // Whether another window of the module's own that stays on top of the
    // others is showing (the librarian's; menus and tooltips don't count).
    bool isAnyOtherWindowOnTop() const;

protected:
    explicit AnsweringWindow (const juce::String& title);

    // Hides the window; answer runs on the message loop unless the window
    // is deleted first. Only the first answer counts.
    void answerLater (std::function<void()> answer);

    // The title bar's close button and the escape key, wherever the
    // keyboard is in the window.
    virtual void dismiss() = 0;

private:
    void closeButtonPressed() override   { dismiss(); }
    bool keyPressed (const juce::KeyPress& key) override;

    // Text boxes keep the escape key to themselves: the window hears it
    // before each text box of its content does, those added later included
    // (the one an editable label shows while it is edited).
    struct EscapeKeys;
    void catchEscapeIn (juce::Component& component);

    bool answered = false;
    std::unique_ptr<EscapeKeys> escapeKeys;

    JUCE_DECLARE_NON_COPYABLE (AnsweringWindow)
};

// A question with two answers: the message and the buttons yesText (also the
// return key) and noText (also the escape key and the close button).
class QuestionWindow : public AnsweringWindow
{
public:
    QuestionWindow (const juce::String& title, const juce::String& message,
                    const juce::String& yesText, const juce::String& noText,
                    std::function<void (bool yes)> answer);
    ~QuestionWindow() override;

    // Over owner (see showOver).
    void show (const juce::Component* owner = nullptr);

    juce::Button& getYesButton() noexcept   { return yesButton; }
    juce::Button& getNoButton() noexcept    { return noButton; }

private:
    void dismiss() override   { answerWith (false); }
    void answerWith (bool yes);

    const juce::String message;
    juce::TextButton yesButton, noButton;
    std::function<void (bool)> onAnswer;

    struct Content;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE (QuestionWindow)
};

// A file dialog: JUCE's file browser (browserFlags are FileBrowserComponent flags,
// filter the patterns separated by ";") with its action button ("Open" or
// "Save", also the return key and a double click on a file) and "Cancel"
// (also the escape key, wherever the keyboard is in the dialog, the file-name
// box among them, and the close button). In save mode with
// warnAboutOverwriting, an existing file is chosen only after a question.
// The answer is the chosen file, or File() when dismissed.
class FileDialogWindow : public AnsweringWindow,
                         private juce::FileBrowserListener
{
public:
    FileDialogWindow (const juce::String& title, const juce::File& startFile, const juce::String& filter,
                      int browserFlags, std::function<void (const juce::File&)> answer);
    ~FileDialogWindow() override;

    // Over owner (see showOver).
    void show (const juce::Component* owner = nullptr);

    juce::FileBrowserComponent& getBrowser() noexcept   { return browser; }
    juce::Button& getActionButton() noexcept            { return actionButton; }
    juce::Button& getCancelButton() noexcept            { return cancelButton; }

    // The overwrite question while it is asked, else null.
    QuestionWindow* getOverwriteQuestion() const noexcept   { return overwriteQuestion.get(); }

private:
    void act();
    void answerWith (const juce::File& file);
    void dismiss() override   { answerWith ({}); }

    void selectionChanged() override;
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File&) override;
    void browserRootChanged (const juce::File&) override {}

    const bool warnAboutOverwriting;
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    juce::TextButton actionButton, cancelButton;
    std::unique_ptr<QuestionWindow> overwriteQuestion;
    std::function<void (const juce::File&)> onAnswer;

    struct Content;
    std::unique_ptr<Content> content;

    JUCE_DECLARE_NON_COPYABLE (FileDialogWindow)
};
