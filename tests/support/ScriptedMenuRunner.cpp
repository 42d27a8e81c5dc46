/*
 * Answers the scripted menus. showMenu copies the menu into Item trees with itemsOf, records it
 * with its target component, then takes the next answer from the script. Three queues are kept in
 * step: script holds ids, scriptIsText marks the entries that answerNextWithText added, and
 * textScript holds their texts in order. The answer reaches the callback either at once or through
 * the message queue.
 */
#include "support/ScriptedMenuRunner.h"

std::vector<ScriptedMenuRunner::Item> ScriptedMenuRunner::itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& source = it.getItem();
        Item item;
        item.id = source.itemID;
        item.text = source.text;
        item.enabled = source.isEnabled;
        item.ticked = source.isTicked;
        item.isSeparator = source.isSeparator;
        item.isSectionHeader = source.isSectionHeader;

        if (source.subMenu != nullptr)
            item.subItems = itemsOf (*source.subMenu);

        items.push_back (std::move (item));
    }

    return items;
}

const ScriptedMenuRunner::Item* ScriptedMenuRunner::findByText (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& item : items)
    {
        // Items with id 0, such as separators and headers, never match. The search is depth first,
        // so an item's sub-menu is searched before the items after it.
        if (item.text == text && item.id != 0)
            return &item;

        if (auto* found = findByText (item.subItems, text))
            return found;
    }

    return nullptr;
}

void ScriptedMenuRunner::answerNextWithText (const juce::String& text)
{
    script.push_back (0);
    textScript.push_back (text);
    // answerNext pushes only ids, so scriptIsText can be shorter than script. Resizing pads those
    // earlier entries with false before this entry is marked.
    scriptIsText.resize (script.size(), false);
    scriptIsText.back() = true;
}

void ScriptedMenuRunner::showMenu (const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                   std::function<void (int)> callback)
{
    ShownMenu record;
    record.items = itemsOf (menu);
    record.target = options.getTargetComponent();
    shown.push_back (record);

    int answer = 0;

    if (! script.empty())
    {
        // The same padding lines scriptIsText up with script before their fronts are read
        // together.
        scriptIsText.resize (script.size(), false);
        answer = script.front();
        const bool byText = scriptIsText.front();
        script.pop_front();
        scriptIsText.pop_front();

        if (byText)
        {
            const auto text = textScript.front();
            textScript.pop_front();
            const auto* item = findByText (shown.back().items, text);
            // A text not found in this menu dismisses it with 0.
            answer = item != nullptr ? item->id : 0;
        }
    }

    if (answerSynchronously)
    {
        if (callback)
            callback (answer);
        return;
    }

    juce::MessageManager::callAsync ([callback, answer]
    {
        if (callback)
            callback (answer);
    });
}
