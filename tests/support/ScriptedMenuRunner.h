#pragma once

#include "synth/MenuRunner.h"
#include <deque>
#include <vector>

// The menu seam in tests: records every menu shown (its items in order) and
// answers from a script. Answers are delivered asynchronously on the message
// thread, as JUCE's own asynchronous menus do; pump the message loop to receive
// them. With an empty script a menu is dismissed (answer 0).
class ScriptedMenuRunner : public MenuRunner
{
public:
    struct Item
    {
        int id = 0;
        juce::String text;
        bool enabled = true, ticked = false, isSeparator = false, isSectionHeader = false;
        std::vector<Item> subItems;
    };

    struct ShownMenu
    {
        std::vector<Item> items;
        juce::Component* target = nullptr;
    };

    void showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                   std::function<void (int)> callback) override;

    // The answer to the next menu: an item id, or 0 to dismiss it.
    void answerNext (int itemId)                { script.push_back (itemId); }

    // Answer the next menu by choosing the item with this text (searched in sub-menus too).
    void answerNextWithText (const juce::String& text);

    // Answers at once (inside showMenu) instead of asynchronously.
    bool answerSynchronously = false;

    std::vector<ShownMenu> shown;

    static std::vector<Item> itemsOf (const juce::PopupMenu& menu);
    static const Item* findByText (const std::vector<Item>& items, const juce::String& text);

private:
    std::deque<int> script;
    std::deque<juce::String> textScript;
    std::deque<bool> scriptIsText;
};
