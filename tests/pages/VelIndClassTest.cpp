#include "pages/KeyboardTestSupport.h"

using namespace keyboard_test;
using namespace testing_support;

// The velocity indicator sets the on-screen keys' velocity.
TEST (VelIndClass, DragOnTheBarSetsTheKeysVelocityAndPressesBesideItDoNot)
{
    PluginWithSynth plugin (975, 595);
    plugin.openDrawer();
    auto& indicator = *plugin.drawer().velocityIndicator;
    auto& state = plugin.state();
    const float s = plugin.drawer().getScale();

    EXPECT_EQ (indicator.getShownVelocity(), 100);
    EXPECT_EQ (indicator.getBounds(), juce::Rectangle<int> ((int) (20 * s), (int) (38 * s), (int) (70 * s), (int) (120 * s)));

    // To the top edge: 127; lower down: 127 - y.
    mouse::drag (indicator, { 5, 60 }, { 5, 0 }, 3);
    EXPECT_EQ (state.keyVelocity.load(), 127);
    mouse::drag (indicator, { 5, 60 }, { 5, 90 }, 3);
    EXPECT_EQ (state.keyVelocity.load(), 37);
    EXPECT_EQ (indicator.getShownVelocity(), 37);

    // A press at x 40s or further right starts no drag.
    const int right = (int) std::ceil (40.0f * s);
    mouse::drag (indicator, { right, 60 }, { right, 2 }, 3);
    EXPECT_EQ (state.keyVelocity.load(), 37);

    indicator.setVelocity (300);
    EXPECT_EQ (state.keyVelocity.load(), 127);
    indicator.setVelocity (-4);
    EXPECT_EQ (state.keyVelocity.load(), 0);

    // The velocity outlives the editor: the next drawer shows it.
    plugin.window.reset();
    plugin.openWindow();
    EXPECT_EQ (plugin.drawer().velocityIndicator->getShownVelocity(), 0);
}
