/*
 * Answers the two scripted dialogs. Each call records what was shown, takes the next scripted
 * answer if there is one, and posts the callback to the message thread.
 */
#include "support/ScriptedFileChooser.h"

void ScriptedFileChooser::launch (juce::Component* owner, const juce::String& title, const juce::File& startFile,
                                  const juce::String& filter, int flags, std::function<void (const juce::File&)> result)
{
    dialogs.push_back ({ owner, title, startFile, filter, flags });

    juce::File chosen;

    // With nothing scripted the result is a default File, the same as a dismissNext entry gives.
    if (! files.empty())
    {
        chosen = files.front();
        files.pop_front();
    }

    // The callback runs only once the message loop is pumped, never inside launch, and a null
    // callback is skipped.
    juce::MessageManager::callAsync ([result = std::move (result), chosen]
    {
        if (result)
            result (chosen);
    });
}

void ScriptedFileChooser::askYesNo (juce::Component* owner, const juce::String& title, const juce::String& message,
                                    std::function<void (bool)> answer)
{
    questions.push_back ({ owner, title, message });

    bool yes = false;

    if (! answers.empty())
    {
        yes = answers.front();
        answers.pop_front();
    }

    juce::MessageManager::callAsync ([answer = std::move (answer), yes]
    {
        if (answer)
            answer (yes);
    });
}
