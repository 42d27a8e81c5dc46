#include "synth/DialogWindows.h"
#include "editor/NativeWindows.h"

using namespace juce;

//==============================================================================
AnsweringWindow::AnsweringWindow (const String& title)
    : DocumentWindow (title, LookAndFeel::getDefaultLookAndFeel().findColour (AlertWindow::backgroundColourId),
                      DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar (false);

   #if ! (JUCE_LINUX || JUCE_BSD)
    // Set before the window is made: a new window is made for each change.
    setAlwaysOnTop (true);
   #endif
}

//==============================================================================
struct AnsweringWindow::EscapeKeys : public KeyListener,
                                     public ComponentListener
{
    explicit EscapeKeys (AnsweringWindow& windowToUse) : window (windowToUse) {}

    bool keyPressed (const KeyPress& key, Component*) override
    {
        if (! key.isKeyCode (KeyPress::escapeKey))
            return false;

        window.dismiss();
        return true;
    }

    // A part added later: the text box a label shows while it is edited, a
    // combo box's new label when the look changes.
    void componentChildrenChanged (Component& component) override   { window.catchEscapeIn (component); }

    AnsweringWindow& window;
};

AnsweringWindow::~AnsweringWindow() = default;

bool AnsweringWindow::isAnyOtherWindowOnTop() const
{
    auto& desktop = Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<TopLevelWindow*> (desktop.getComponent (i)))
            if (window != this && window->isVisible() && window->isAlwaysOnTop())
                return true;

    return false;
}

void AnsweringWindow::catchEscapeIn (Component& component)
{
    component.addComponentListener (escapeKeys.get());

    for (auto* child : component.getChildren())
    {
        if (auto* box = dynamic_cast<TextEditor*> (child))
            box->addKeyListener (escapeKeys.get());

        catchEscapeIn (*child);
    }
}

void AnsweringWindow::showOver (const Component* owner, int width, int height)
{
    // Only the content: the title bar's buttons go after this window's own parts.
    if (escapeKeys == nullptr)
        if (auto* content = getContentComponent())
        {
            escapeKeys = std::make_unique<EscapeKeys> (*this);
            catchEscapeIn (*content);
        }

    if (! isOnDesktop())
    {
       #if JUCE_LINUX || JUCE_BSD
        // In front of the plug-in's windows that stay on top of the others
        // (the librarian's), where it would open behind them unseen: on top
        // while one of those shows, as JUCE's own dialogs are. Set before the
        // window is made: X11 makes a new window for each change.
        setAlwaysOnTop (isAnyOtherWindowOnTop());
       #endif

        addToDesktop (getDesktopWindowStyleFlags());

        // Named before the window is mapped: window managers read it then.
        if (owner != nullptr)
            NativeWindows::setTransientFor (*this, *owner);
    }

    if (owner != nullptr && owner->isShowing())
    {
        const auto over = NativeWindows::screenAreaOf (*owner);
        auto area = Rectangle<int> (width, height).withCentre (over.getCentre());

        if (auto* display = Desktop::getInstance().getDisplays().getDisplayForRect (over))
            area = area.constrainedWithin (display->userArea);

        setBounds (area);
    }
    else
    {
        centreWithSize (width, height);
    }

    setVisible (true);
    toFront (true);
}

void AnsweringWindow::answerLater (std::function<void()> answer)
{
    if (answered)
        return;

    answered = true;
    setVisible (false);

    // The answer may delete this window (and whatever owns it): it runs on
    // its own, never inside a click or key of the window.
    MessageManager::callAsync ([safeThis = SafePointer<AnsweringWindow> (this), answer = std::move (answer)]
    {
        if (safeThis != nullptr)
            answer();
    });
}

bool AnsweringWindow::keyPressed (const KeyPress& key)
{
    if (key.isKeyCode (KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }

    return DocumentWindow::keyPressed (key);
}

//==============================================================================
struct QuestionWindow::Content : public Component
{
    explicit Content (QuestionWindow& ownerToUse) : owner (ownerToUse)
    {
        addAndMakeVisible (owner.yesButton);
        addAndMakeVisible (owner.noButton);
        setSize (420, 150);
    }

    void paint (Graphics& g) override
    {
        g.setColour (findColour (AlertWindow::textColourId));
        g.setFont (15.0f);
        g.drawFittedText (owner.message, getLocalBounds().reduced (20, 14).withTrimmedBottom (44),
                          Justification::centred, 5);
    }

    void resized() override
    {
        auto row = getLocalBounds().removeFromBottom (48).reduced (20, 10);
        const int width = 110;
        auto buttons = row.withSizeKeepingCentre (2 * width + 16, row.getHeight());
        owner.yesButton.setBounds (buttons.removeFromLeft (width));
        owner.noButton.setBounds (buttons.removeFromRight (width));
    }

    QuestionWindow& owner;
};

QuestionWindow::QuestionWindow (const String& title, const String& messageText, const String& yesText,
                                const String& noText, std::function<void (bool)> answer)
    : AnsweringWindow (title), message (messageText), yesButton (yesText), noButton (noText),
      onAnswer (std::move (answer))
{
    yesButton.addShortcut (KeyPress (KeyPress::returnKey));
    yesButton.onClick = [this] { answerWith (true); };
    noButton.onClick = [this] { answerWith (false); };

    content = std::make_unique<Content> (*this);
    setContentNonOwned (content.get(), true);
}

QuestionWindow::~QuestionWindow()
{
    clearContentComponent();
}

void QuestionWindow::show (const Component* owner)
{
    showOver (owner, getWidth(), getHeight());
}

void QuestionWindow::answerWith (bool yes)
{
    answerLater ([this, yes]
    {
        if (auto answer = std::move (onAnswer))
            answer (yes);
    });
}

//==============================================================================
struct FileDialogWindow::Content : public Component
{
    explicit Content (FileDialogWindow& ownerToUse) : owner (ownerToUse)
    {
        addAndMakeVisible (owner.browser);
        addAndMakeVisible (owner.actionButton);
        addAndMakeVisible (owner.cancelButton);
    }

    void resized() override
    {
        constexpr int buttonHeight = 26;
        auto area = getLocalBounds().reduced (6);
        auto buttons = area.removeFromBottom (buttonHeight + 20).reduced (10, 10);
        owner.browser.setBounds (area);

        owner.actionButton.changeWidthToFitText (buttonHeight);
        owner.actionButton.setBounds (buttons.removeFromRight (owner.actionButton.getWidth() + 16));
        buttons.removeFromRight (16);
        owner.cancelButton.changeWidthToFitText (buttonHeight);
        owner.cancelButton.setBounds (buttons.removeFromRight (owner.cancelButton.getWidth()));
    }

    FileDialogWindow& owner;
};

FileDialogWindow::FileDialogWindow (const String& title, const File& startFile, const String& filterText,
                                    int browserFlags, std::function<void (const File&)> answer)
    : AnsweringWindow (title),
      warnAboutOverwriting ((browserFlags & FileBrowserComponent::warnAboutOverwriting) != 0),
      filter ((browserFlags & FileBrowserComponent::canSelectFiles) != 0 ? filterText : String(),
              (browserFlags & FileBrowserComponent::canSelectDirectories) != 0 ? "*" : String(), {}),
      browser (browserFlags, startFile, &filter, nullptr),
      actionButton (browser.getActionVerb()),
      cancelButton ("Cancel"),
      onAnswer (std::move (answer))
{
    browser.addListener (this);

    // The folder box offers the folders up from the one shown, not a text to
    // edit: JUCE's label holds the module modal while its text is edited,
    // and a host may close the editor then (JUCE's plug-in wrappers put off
    // deleting an editor while any component is modal). A folder's path
    // typed into the file-name box opens that folder.
    for (auto* child : browser.getChildren())
        if (auto* folderBox = dynamic_cast<ComboBox*> (child))
            folderBox->setEditableText (false);

    actionButton.addShortcut (KeyPress (KeyPress::returnKey));
    actionButton.onClick = [this] { act(); };
    cancelButton.onClick = [this] { dismiss(); };

    content = std::make_unique<Content> (*this);
    setContentNonOwned (content.get(), false);
    setResizable (true, true);
    setResizeLimits (300, 300, 1200, 1000);
    selectionChanged();
}

FileDialogWindow::~FileDialogWindow()
{
    browser.removeListener (this);
    clearContentComponent();
}

void FileDialogWindow::show (const Component* owner)
{
    showOver (owner, 600, 500);
}

void FileDialogWindow::selectionChanged()
{
    actionButton.setEnabled (browser.currentFileIsValid());
}

void FileDialogWindow::fileDoubleClicked (const File&)
{
    selectionChanged();
    act();
}

void FileDialogWindow::act()
{
    if (isAnswered() || ! browser.currentFileIsValid())
        return;

    const auto file = browser.getSelectedFile (0);

    if (warnAboutOverwriting && browser.isSaveMode() && file.exists())
    {
        SafePointer<FileDialogWindow> safeThis (this);

        overwriteQuestion = std::make_unique<QuestionWindow> ("File already exists",
                                                              "There's already a file called: " + file.getFullPathName()
                                                                  + "\n\nAre you sure you want to overwrite it?",
                                                              "Overwrite", "Cancel",
                                                              [safeThis, file] (bool overwrite)
                                                              {
                                                                  if (safeThis != nullptr && overwrite)
                                                                      safeThis->answerWith (file);
                                                              });
        overwriteQuestion->show (this);
        return;
    }

    answerWith (file);
}

void FileDialogWindow::answerWith (const File& file)
{
    overwriteQuestion.reset();

    answerLater ([this, file]
    {
        if (auto answer = std::move (onAnswer))
            answer (file);
    });
}
