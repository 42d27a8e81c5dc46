/*
 * Draws a scripted popup menu, with its sub-menus, using the popup look from ParDes and without
 * opening a real menu. layOut sizes each item with the look and breaks the items into columns at a
 * maximum height. drawTree draws one menu and then each sub-menu to the right of its item,
 * recursing. pictureOfMenu runs drawTree twice: first without Graphics to measure the union of all
 * menus, then into an image of that size.
 */
#include "support/MenuPicture.h"
#include "synth/ParDes.h"
#include <memory>

using namespace juce;

namespace testing_support
{
    namespace
    {
        using Item = ScriptedMenuRunner::Item;

        struct Placed
        {
            const Item* item;
            Rectangle<int> area;
        };

        struct Layout
        {
            std::vector<Placed> placed;
            int width = 0, height = 0;
        };

        constexpr int standardItemHeight = 0;   // the look's own height

        Layout layOut (LookAndFeel& look, const std::vector<Item>& items, int maxColumnHeight)
        {
            Layout layout;
            std::vector<std::vector<std::pair<const Item*, Point<int>>>> columns (1);
            std::vector<int> columnWidths (1, 0);
            // A 4-pixel margin at the top; the layout height also adds 4 at the bottom.
            int y = 4;

            for (const auto& item : items)
            {
                int w = 0, h = 0;
                look.getIdealPopupMenuItemSize (item.text, item.isSeparator, standardItemHeight, w, h);

                // Items with a sub-menu get 20 extra pixels of width.
                if (! item.subItems.empty())
                    w += 20;

                // A new column starts when the item would pass the maximum height, but never while
                // the current column is empty, so an item taller than the limit still gets placed;
                // for example, with a maximum of 100, y at 90 and h at 20, the item starts a new
                // column.
                if (y + h > maxColumnHeight && ! columns.back().empty())
                {
                    columns.emplace_back();
                    columnWidths.push_back (0);
                    y = 4;
                }

                // The Point stores the item's width and height.
                columns.back().push_back ({ &item, { w, h } });
                columnWidths.back() = jmax (columnWidths.back(), w);
                y += h;
                layout.height = jmax (layout.height, y + 4);
            }

            int x = 0;

            for (size_t c = 0; c < columns.size(); ++c)
            {
                int top = 4;

                for (const auto& [item, size] : columns[c])
                {
                    // Every item in a column takes the column's widest width.
                    layout.placed.push_back ({ item, { x, top, columnWidths[c], size.y } });
                    top += size.y;
                }

                x += columnWidths[c];
            }

            // At least 40 pixels wide, even for an empty item list.
            layout.width = jmax (x, 40);
            return layout;
        }

        void drawMenu (Graphics& g, LookAndFeel& look, const Layout& layout, Point<int> origin)
        {
            Graphics::ScopedSaveState saved (g);
            g.setOrigin (origin);
            g.reduceClipRegion (0, 0, layout.width, layout.height);   // the look fills all it may
            look.drawPopupMenuBackground (g, layout.width, layout.height);

            for (const auto& p : layout.placed)
            {
                const auto& item = *p.item;

                if (item.isSectionHeader)
                    look.drawPopupMenuSectionHeader (g, p.area, item.text);
                else
                    look.drawPopupMenuItem (g, p.area, item.isSeparator, item.enabled, false, item.ticked,
                                            ! item.subItems.empty(), item.text, {}, nullptr, nullptr);
            }
        }

        // The menu and, beside each item with a sub-menu, that sub-menu (and its own, and so on).
        Rectangle<int> drawTree (Graphics* g, LookAndFeel& look, const std::vector<Item>& items,
                                 Point<int> origin, int maxColumnHeight)
        {
            const auto layout = layOut (look, items, maxColumnHeight);
            Rectangle<int> bounds (origin.x, origin.y, layout.width, layout.height);

            if (g != nullptr)
                drawMenu (*g, look, layout, origin);

            int nextSubTop = origin.y;

            for (const auto& p : layout.placed)
            {
                if (p.item->subItems.empty())
                    continue;

                // A sub-menu lines up with its item's top minus the 4-pixel margin, but is pushed
                // down to 2 pixels below the previous sub-menu so that they do not overlap.
                const int top = jmax (nextSubTop, origin.y + p.area.getY() - 4);
                const auto sub = drawTree (g, look, p.item->subItems,
                                           { origin.x + p.area.getRight() + 2, top }, maxColumnHeight);
                bounds = bounds.getUnion (sub);
                nextSubTop = sub.getBottom() + 2;
            }

            return bounds;
        }
    }

    Image pictureOfMenu (const std::vector<Item>& items, int maxColumnHeight)
    {
        // The look is deleted when this function returns.
        std::unique_ptr<LookAndFeel> look (ParDes::makePopupLookAndFeel());

        const auto bounds = drawTree (nullptr, *look, items, {}, maxColumnHeight);
        // The menus start at (0,0), so the bounds' right and bottom give the image size; the image
        // is cleared ARGB and at least 1×1.
        Image image (Image::ARGB, jmax (1, bounds.getRight()), jmax (1, bounds.getBottom()), true);
        Graphics g (image);
        drawTree (&g, *look, items, {}, maxColumnHeight);
        return image;
    }
}
