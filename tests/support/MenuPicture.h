#pragma once

#include "support/ScriptedMenuRunner.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace testing_support
{
    // A picture of a pop-up menu as the scripted menu runner recorded it, drawn
    // with the pop-up look the product gives its menus: every item, tick,
    // separator and sub-menu arrow. Sub-menus are drawn open beside the item
    // that holds them; a long menu wraps into columns, as JUCE's menu window
    // does on a screen too short for it. The scripted runner shows no window,
    // so this is what a snapshot of an open menu shows.
    juce::Image pictureOfMenu (const std::vector<ScriptedMenuRunner::Item>& items, int maxColumnHeight = 700);
}
