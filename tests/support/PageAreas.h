#pragma once

#include <juce_graphics/juce_graphics.h>
#include <cmath>
#include <optional>
#include <string>

// Where the page lies in the part of the editor that a host shows, as the size
// tests expect it, worked out by hand rather than by the editor's own code.
//
// The page is drawn at 1148:700, which is 1.64:1, at the top left of the shown
// part, as large as fits: the whole width where the width divided by 1.64,
// rounded down, fits in the height (the height is then that quotient rounded to
// the nearest, at most the shown height); otherwise the whole height, with the
// height times 1.64 rounded to the nearest as the width. Never less than 1 x 1.
namespace testing_support
{
    struct PageArea
    {
        int shownW, shownH;
        int pageW, pageH;
        const char* why;
    };

    inline constexpr PageArea pageAreas[] =
    {
        { 1148,  700, 1148,  700, "the design size" },
        { 1377,  840, 1377,  840, "the largest: 1377 / 1.64 = 839.6" },
        {  452,  276,  452,  276, "the smallest: 452 / 1.64 = 275.6" },
        {  975,  595,  975,  595, "the narrow screen's size: 975 / 1.64 = 594.5" },
        {  848,  517,  848,  517, "a size Ardour kept: 848 / 1.64 = 517.1" },
        { 1298,  740, 1214,  740, "wide: 1298 / 1.64 = 791.5 is too high; 740 x 1.64 = 1213.6" },
        { 1155,  743, 1155,  704, "tall: 1155 / 1.64 = 704.3" },
        { 1255,  803, 1255,  765, "tall: 1255 / 1.64 = 765.2" },
        { 1195,  833, 1195,  729, "tall: 1195 / 1.64 = 728.7" },
        { 2000,  300,  492,  300, "very wide: 300 x 1.64 = 492" },
        {  300, 2000,  300,  183, "very tall: 300 / 1.64 = 182.9" },
        { 1149,  700, 1149,  700, "700.6 rounds to 701, but 700 fits: the whole width, 700 high" },
        { 1150,  700, 1148,  700, "701.2: 701 does not fit, the whole height" },
        { 1500, 1000, 1500,  915, "beyond the limits: 1500 / 1.64 = 914.6" },
        { 1000,    1,    2,    1, "one row: 1 x 1.64 = 1.6" },
        {    1, 1000,    1,    1, "one column: 1 / 1.64 = 0.6, at least 1" },
        {    2,    1,    2,    1, "2 / 1.64 = 1.2" },
        {    1,    1,    1,    1, "a window not laid out yet" },
        {    0,    0,    1,    1, "nothing shown: at least 1 x 1" },
    };

    // The page worked out by hand for a shown part of w x h, when the table has it.
    inline std::optional<juce::Rectangle<int>> handWorkedPage (int w, int h)
    {
        for (const auto& area : pageAreas)
            if (area.shownW == w && area.shownH == h)
                return juce::Rectangle<int> (area.pageW, area.pageH);

        return std::nullopt;
    }

    // What is wrong with page as the page of a shown part of w x h: against
    // the table where it has the size, else against the rule's properties (at
    // the top left, inside, at 1.64:1 within a pixel, filling the width or
    // the height). Empty when nothing is.
    inline std::string pageAreaFaults (juce::Rectangle<int> page, int w, int h)
    {
        juce::String faults;

        if (const auto expected = handWorkedPage (w, h))
        {
            if (page != *expected)
                faults << "page " << page.toString() << " where " << expected->toString() << " was worked out; ";

            return faults.toStdString();
        }

        if (page.getPosition() != juce::Point<int>())
            faults << "page " << page.toString() << " not at the top left; ";

        if (page.getWidth() < 1 || page.getHeight() < 1 || page.getWidth() > juce::jmax (1, w) || page.getHeight() > juce::jmax (1, h))
            faults << "page " << page.toString() << " not inside " << w << " x " << h << "; ";

        if (std::abs (page.getHeight() - page.getWidth() / 1.64) >= 1.0)
            faults << "page " << page.toString() << " off the proportions; ";

        if (page.getWidth() != juce::jmax (1, w) && page.getHeight() != juce::jmax (1, h))
            faults << "page " << page.toString() << " fills neither side of " << w << " x " << h << "; ";

        return faults.toStdString();
    }
}
