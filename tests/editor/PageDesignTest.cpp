#include <gtest/gtest.h>
#include "support/PageAreas.h"
#include "editor/PageDesign.h"

using namespace testing_support;

// The page's area in the shown part of the editor, for every size of the
// table worked out by hand (see support/PageAreas.h): the sizes of the design,
// the limits, the shapes Ardour's window kept, the rounding either way and the
// smallest windows.
TEST (PageDesign, FitInGivesThePageWorkedOutByHandForEveryShownSize)
{
    for (const auto& area : pageAreas)
    {
        SCOPED_TRACE (juce::String (area.shownW) + " x " + juce::String (area.shownH) + ": " + area.why);
        EXPECT_EQ (PageDesign::fitIn (area.shownW, area.shownH), juce::Rectangle<int> (area.pageW, area.pageH));
    }
}
