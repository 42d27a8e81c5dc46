/*
 * Checks the static control table that EditorPanel and FlashPanel are both built from. It checks
 * the row counts per style and per section, that each control and envelope graph fits inside its
 * section's frame, and that the rows cover each shown parameter once with the processor's type and
 * range. It also checks that both pages build matching controls from the table.
 */
#include <gtest/gtest.h>
#include "support/GuiHost.h"
#include "pages/EditorControlTable.h"
#include "pages/EditorPanel.h"
#include "pages/FlashPanel.h"
#include "pages/QelCont.h"
#include "synth/RavlexAudioProcessor.h"
#include <map>
#include <set>

// The one table both the editor page and its magnified view are built from.

TEST (EditorControlTable, CountsByLookAndBySection)
{
    std::map<int, int> byStyle, bySection;

    for (const auto& row : EditorControlTable::rows)
    {
        ++byStyle[row.style];
        ++bySection[row.section];
    }

    // 60 + 34 + 7 + 4 = 105 rows, the same total as the section counts below.
    EXPECT_EQ (byStyle[QelContStyle::knob], 60);
    EXPECT_EQ (byStyle[QelContStyle::valueList], 34);
    EXPECT_EQ (byStyle[QelContStyle::smallSwitch], 7);
    EXPECT_EQ (byStyle[QelContStyle::centredSwitch], 4);
    EXPECT_EQ (byStyle.size(), 4u);

    const int perSection[] = { 12, 9, 9, 12, 10, 20, 7, 19, 3, 4 };

    for (int s = 0; s < EditorControlTable::numSections; ++s)
        EXPECT_EQ (bySection[s], perSection[s]) << "section " << s;

    EXPECT_EQ (bySection.size(), 10u);
}

TEST (EditorControlTable, EveryControlAndGraphLiesInsideItsSectionsFrame)
{
    for (const auto& row : EditorControlTable::rows)
    {
        const auto& frame = EditorControlTable::sections[row.section];
        // Controls start 16 pixels above the row's y, the same rectangle the page uses for control
        // bounds.
        const juce::Rectangle<int> bounds (row.x, row.y - 16, row.w, row.h);
        const juce::Rectangle<int> inside (frame.x, frame.y, frame.w, frame.h);
        EXPECT_TRUE (inside.contains (bounds)) << "parameter " << row.param << " (" << row.name << ")";
    }

    // The first numEnvelopes sections are the envelope sections, so section index equals envelope
    // index.
    for (int e = 0; e < EditorControlTable::numEnvelopes; ++e)
    {
        const auto& frame = EditorControlTable::sections[e];
        EXPECT_TRUE (juce::Rectangle<int> (frame.x, frame.y, frame.w, frame.h).contains (EditorControlTable::envelopeBounds (e)));

        // Every parameter an envelope graph draws must sit in that envelope's own section.
        for (int p : EditorControlTable::envelopeParameters[e])
            EXPECT_EQ (EditorControlTable::findRow (p)->section, e) << p;
    }
}

TEST (EditorControlTable, RowsCoverTheShownParametersOnceEachWithTheirTablesTypes)
{
    testing_support::TestProcessor processor;
    const auto& state = processor->getState();
    std::set<int> seen;

    for (const auto& row : EditorControlTable::rows)
    {
        SCOPED_TRACE (row.param);
        EXPECT_TRUE (seen.insert (row.param).second);
        // Shown parameters are 0 to 100 and 105 to 108, 105 numbers in all; with the uniqueness
        // check above, seen.size() must equal numRows.
        EXPECT_TRUE ((row.param >= 0 && row.param <= 100) || (row.param >= 105 && row.param <= 108));
        EXPECT_EQ (row.type, state.displayTypes[(size_t) row.param]);
        EXPECT_LT (row.min, row.max);

        // The control's range is the parameter's, except Tempo's lower end (30)
        // and the program volume (the parameter tables stop it at 12).
        EXPECT_EQ (row.min, row.param == 95 ? 30 : 0);
        EXPECT_EQ (row.max, row.param == 40 ? 127 : (int) state.maxValues[(size_t) row.param]);

        // Only "Osc Slop" is a knob that turns one step per 15 pixels.
        if (row.style == QelContStyle::knob && row.max < 15)
            EXPECT_EQ (row.param, 14);
    }

    EXPECT_EQ ((int) seen.size(), EditorControlTable::numRows);
}

TEST (EditorControlTable, BothPagesBuildTheSameControlsFromIt)
{
    testing_support::TestProcessor processor;
    EditorPanel page (*processor);
    FlashPanel view (*processor);

    // Both pages must have a control for every index below numControls, including parameters with
    // no row.
    for (int p = 0; p < EditorControlTable::numControls; ++p)
    {
        SCOPED_TRACE (p);
        auto* a = page.controls[p];
        auto* b = view.controls[p];
        ASSERT_NE (a, nullptr);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (a->paramIndex, p);
        EXPECT_EQ (b->paramIndex, p);
        EXPECT_EQ (a->section, b->section);

        if (const auto* row = EditorControlTable::findRow (p))
        {
            EXPECT_EQ (a->section, row->section);
            EXPECT_EQ (a->getLabel(), row->name);
            // Only the page's control is checked for position; the magnified view is checked for
            // label and style alone.
            EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (row->x, row->y - 16, row->w, row->h));
            EXPECT_EQ (a->getStyle(), row->style);
            EXPECT_EQ (a->displayType, row->type);
            EXPECT_EQ (a->getMinimum(), row->min);
            EXPECT_EQ (a->getMaximum(), row->max);
            EXPECT_TRUE (a->isVisible());
            EXPECT_EQ (b->getLabel(), row->name);
            EXPECT_EQ (b->getStyle(), row->style);
        }
        else
        {
            // Sequencer destinations and reserved bytes: no section, no size, never shown.
            EXPECT_EQ (a->section, -1);
            EXPECT_TRUE (a->getBounds().isEmpty());
            EXPECT_FALSE (a->isVisible());
            EXPECT_EQ (a->getMaximum(), 0);
        }
    }
}
