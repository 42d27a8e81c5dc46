#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class MenuRunner;

// Turns the synthesizer's numbers into words: parameter names, value texts,
// category names, the category menus and the look of every pop-up menu.
// Holds no data; the texts are pure functions and safe on any thread.
class ParDes : public juce::Component
{
public:
    ParDes();
    ~ParDes() override;

    static juce::String parameterLongName (int index);
    static juce::String parameterShortName (int index);
    static juce::String valueText (int displayType, int value);
    static juce::String categoryName (int category);

    static juce::String oscShapeText (int value);
    static juce::String glideModeText (int value);
    static juce::String lfoFrequencyText (int value);
    static juce::String lfoShapeText (int value);
    static juce::String modDestinationText (int value);
    static juce::String modSourceText (int value);
    static juce::String clockDivideText (int value);
    static juce::String seqTriggerText (int value);
    static juce::String keyModeText (int value);
    static juce::String arpModeText (int value);
    static juce::String noteNameText (int value);

    // The category menu: 26 items, id n + 1 for category n.
    static juce::PopupMenu makeCategoryMenu();

    // Runs the category menu attached to target; onResult gets the item id 1-26,
    // or 0 when the menu is dismissed.
    void showCategoryMenuAt (juce::Component* target, std::function<void (int)> onResult);

    // Runs the category menu at the mouse position; onResult gets the category
    // 0-25, or -1 when the menu is dismissed.
    void showCategoryMenu (std::function<void (int)> onResult);

    // A fresh LookAndFeel_V2 with the pop-up colours; the caller owns it.
    static juce::LookAndFeel_V2* makePopupLookAndFeel();

    // Shows any menu with the pop-up look, through runner when one is given,
    // else with JUCE's asynchronous menu. The look stays alive until the callback.
    static void runMenu (MenuRunner* runner, juce::PopupMenu menu,
                         const juce::PopupMenu::Options& options,
                         std::function<void (int)> callback);

    void setMenuRunner (MenuRunner* runner) noexcept   { menuRunner = runner; }

private:
    MenuRunner* menuRunner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParDes)
};
