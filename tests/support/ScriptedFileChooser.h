#pragma once

#include "synth/FileChooserRunner.h"
#include <deque>
#include <vector>

// The file-dialog seam in tests: records every dialog and question shown and
// answers from a script. Answers arrive asynchronously on the message thread,
// as the plug-in's own dialog windows give theirs; pump the message loop to
// receive them. With an
// empty script a dialog is dismissed and a question answered "No".
class ScriptedFileChooser : public FileChooserRunner
{
public:
    struct Dialog
    {
        juce::Component* owner = nullptr;
        juce::String title;
        juce::File startFile;
        juce::String filter;
        int flags = 0;
    };

    struct Question
    {
        juce::Component* owner = nullptr;
        juce::String title;
        juce::String message;
    };

    void launch (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                 const juce::String& filter, int flags, std::function<void (const juce::File&)> result) override;
    void askYesNo (juce::Component* owner, const juce::String& title, const juce::String& message,
                   std::function<void (bool)> answer) override;

    // The next dialog chooses this file; dismissNext makes it return nothing.
    void chooseNext (const juce::File& file)    { files.push_back (file); }
    void dismissNext()                           { files.push_back (juce::File()); }

    // The answer to the next yes/no question.
    void answerNext (bool yes)                   { answers.push_back (yes); }

    std::vector<Dialog> dialogs;
    std::vector<Question> questions;

private:
    std::deque<juce::File> files;
    std::deque<bool> answers;
};
