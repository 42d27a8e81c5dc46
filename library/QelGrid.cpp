/*
 * Shows synthesizer programs as rows of bank/program pairs, held in two parallel arrays that
 * setContent fills with either one bank's 128 programs or every program of three banks whose
 * category byte matches. Scrolling goes through moveFirstVisibleRow or setScrollPosition, which
 * keep firstVisibleRow, scrollPosition and lastRequestedPosition in step within the last full
 * page. A press picks a row through takeRow, which stores its bank, program and a BankGridCode and
 * notifies the owner at once. A right press then sends a second, later message asking for a menu.
 * Names and categories are read from the state's banks on every paint.
 */
#include "library/QelGrid.h"
#include "library/BankPageImages.h"
#include "editor/LCD_Comp.h"
#include "synth/MidiCntrState.h"

using namespace juce;

namespace
{
    // Offset of the program byte read as its category, used both to filter rows in mode 1 and to
    // fill the third column.
    constexpr int categoryByte = 117;
    // Source rectangle taken from the thumb image, which is drawn stretched to the scroll bar's
    // width.
    constexpr int thumbSourceWidth = 25, thumbSourceHeight = 43;
}

QelGrid::QelGrid (MidiCntrState& stateToUse)
    : state (&stateToUse),
      gridBackgroundImage (BankPageImages::gridBackgroundImage()),
      gridThumbImage (BankPageImages::gridThumbImage())
{
    // Without this, the grabKeyboardFocus call in mouseDown would have no effect.
    setWantsKeyboardFocus (true);
}

QelGrid::~QelGrid() = default;

//==============================================================================
void QelGrid::setColumnWidths (Array<int>& widths)
{
    columnWidths = widths;
    columnCount = widths.size();
    selectedRow = -1;
    moveFirstVisibleRow (0);
    // The caller's array is emptied after the copy, so it must be refilled before it is passed
    // again.
    widths.clear();
}

void QelGrid::setColours (uint32 rowBackground, uint32 selectedBackground,
                          uint32 text1, uint32 text2, uint32 text3,
                          uint32 selectedText1, uint32 selectedText2, uint32 selectedText3) noexcept
{
    rowBackgroundColour = Colour (rowBackground);
    selectedRowColour = Colour (selectedBackground);
    textColours[0] = Colour (text1);
    textColours[1] = Colour (text2);
    textColours[2] = Colour (text3);
    selectedTextColours[0] = Colour (selectedText1);
    selectedTextColours[1] = Colour (selectedText2);
    selectedTextColours[2] = Colour (selectedText3);
}

void QelGrid::configureForBanks()
{
    Array<int> widths { 50, 140, 100, 0 };
    setColumnWidths (widths);
    setRowCount (128);
    setRowHeight (26);
    setFontHeight (15);
    // Set after setColumnWidths, which took 4 from the widths; with 2, mouseDown records clicks
    // only in the first two columns.
    setColumnCount (2);
    setColours (0x00000000, 0x22038fbe, 0xff00bbbb, 0xff80ffff, 0xffcccccc, 0xff00cccc, 0xff80ffff, 0xffbbbbbb);
    setScrollBarWidth (32);
}

//==============================================================================
void QelGrid::setContent (int newMode, int value)
{
    mode = newMode;
    modeValue = value;
    selectedRow = -1;
    // clearQuick keeps the arrays' storage for the refill of up to 384 entries; any mode other
    // than 0 or 1 leaves the grid empty.
    entryPrograms.clearQuick();
    entryBanks.clearQuick();

    if (mode == 0)
    {
        for (int program = 0; program < 128; ++program)
        {
            entryPrograms.add (program);
            entryBanks.add (value);
        }
    }
    else if (mode == 1)
    {
        // Banks 0 to 2 are scanned in order, so matches come grouped by bank and then by program
        // number. A bank the state returns as null counts every program as category 0.
        for (int bank = 0; bank < 3; ++bank)
        {
            auto* source = state->getSynthBank (bank);

            for (int program = 0; program < 128; ++program)
            {
                const int category = source != nullptr ? source->getByte (program, categoryByte) : 0;

                if (category == value)
                {
                    entryPrograms.add (program);
                    entryBanks.add (bank);
                }
            }
        }
    }

    // rowCount follows the entries and replaces any setRowCount value; for example, five matches
    // give five rows, scrolled to the top.
    rowCount = entryPrograms.size();
    moveFirstVisibleRow (0);
    repaint();
}

void QelGrid::selectBank (int bank)
{
    mode = 0;
    modeValue = bank;
    // The synthesizer is switched at its current program number before the grid is refilled.
    state->selectBankProgram (bank, state->currentProgram.load(), true, true);
    setContent (0, bank);
}

int QelGrid::clampFirstVisibleRow (int row) const noexcept
{
    // With 128 rows and 10 visible, jmin(row, 127, 118) is floored at 0, so 200 gives 118 and -5
    // gives 0. When all rows fit, the page bound is negative and the result is 0.
    return jmax (0, jmin (row, rowCount - 1, rowCount - getVisibleRows()));
}

void QelGrid::moveFirstVisibleRow (int row)
{
    firstVisibleRow = clampFirstVisibleRow (row);
    scrollPosition = firstVisibleRow;
    // A later setScrollPosition to this same row is then treated as already done.
    lastRequestedPosition = firstVisibleRow;
}

void QelGrid::showSelectedRow (int row)
{
    selectedRow = row;

    // -1 clears the selection and leaves the scroll where it is.
    if (row < 0)
    {
        repaint();
        return;
    }

    // A row past the end still becomes selectedRow but keeps the previous bank and program.
    if (row < rowCount)
    {
        selectedProgram = entryPrograms[row];
        selectedBank = entryBanks[row];
    }

    moveFirstVisibleRow (row);
    repaint();
}

void QelGrid::setFirstVisibleRow (int row)
{
    if (row < 0)
        return;

    moveFirstVisibleRow (row);
    repaint();
}

void QelGrid::takeRow (int row)
{
    selectedRow = row;
    // Unchecked: selectRow bounds the row, and mouseDown clamps it to rowCount - 1.
    selectedProgram = entryPrograms[row];
    selectedBank = entryBanks[row];
    code = BankGridCode::takeProgram;
    // Synchronous, so the owner can read getCode and the selection before takeRow returns.
    sendSynchronousChangeMessage();
}

void QelGrid::selectRow (int row)
{
    if (! isPositiveAndBelow (row, rowCount))
        return;

    takeRow (row);
    repaint();
}

void QelGrid::setScrollPosition (int position)
{
    // lastRequestedPosition keeps the unclamped request. With 128 rows and 10 visible, asking 130
    // shows row 118; asking 130 again does nothing, but 131 repaints.
    if (position == lastRequestedPosition)
        return;

    lastRequestedPosition = position;
    const int maximum = rowCount - getVisibleRows();
    scrollPosition = jmax (0, jmin (position, maximum));
    firstVisibleRow = jmax (0, jmin (scrollPosition, rowCount - 1, maximum));
    repaint();
}

String QelGrid::cellLabel (int row) const
{
    if (! isPositiveAndBelow (row, rowCount))
        return {};

    return LCD_Comp::makeNumberText (entryBanks[row], entryPrograms[row]);
}

int QelGrid::getThumbY() const
{
    // Rows per pixel of thumb travel. For example, 128 rows, 10 visible, height 260 and thumb 31
    // give 118/229 ≈ 0.515, so scroll position 50 puts the thumb at y 97. A ratio that is not
    // positive or not finite puts it at 0.
    const float perPixel = (float) (rowCount - getVisibleRows()) / (float) (height - thumbHeight);
    return perPixel > 0.0f && std::isfinite (perPixel) ? (int) ((float) scrollPosition / perPixel) : 0;
}

//==============================================================================
void QelGrid::mouseDown (const MouseEvent& e)
{
    draggingRows = false;
    draggingThumb = false;
    grabKeyboardFocus();

    const int x = e.x, y = e.y;
    clickColumn = -1;

    // Bounds are strict, so a click on a boundary pixel leaves clickColumn at -1.
    for (int i = 0, start = 0; i < columnCount && i < columnWidths.size(); ++i)
    {
        const int end = start + columnWidths[i];

        if (x > start && x < end)
            clickColumn = i;

        start = end;
    }

    // Presses at x ≤ 0 or in the scroll-bar strip select nothing; only those strictly right of the
    // strip's left edge start a thumb drag.
    if (x <= 0 || x >= width - scrollBarWidth)
    {
        if (x > width - scrollBarWidth)
            draggingThumb = true;

        return;
    }

    draggingRows = true;
    bool selectedByThisPress = false;

    if (rowCount > 0)
    {
        // A press below the last row takes the last row.
        const int row = jlimit (0, rowCount - 1, y / rowHeight + firstVisibleRow);
        takeRow (row);
        selectedByThisPress = true;
    }

    repaint();

    // The take message has already been delivered. This asynchronous one asks for a menu, chosen
    // by whether x lies past the first two columns.
    if (selectedByThisPress && e.mods.isRightButtonDown())
    {
        const int thirdColumn = columnWidths[0] + columnWidths[1];
        code = x >= thirdColumn ? BankGridCode::categoryChooser : BankGridCode::programCellMenu;
        sendChangeMessage();
    }
}

void QelGrid::mouseDrag (const MouseEvent& e)
{
    const int visible = getVisibleRows();

    if (draggingThumb)
    {
        // Thumb travel in pixels, for example 10 rows of 26 less a 31-pixel thumb gives 229.
        const float span = (float) (rowHeight * visible - thumbHeight);

        if (span <= 0.0f || rowCount <= visible)
            return;

        const float perPixel = (float) (rowCount - visible) / span;
        // Pointer offsets up to thumbHeight all map to position 0.
        float d = (float) jmax (0, e.y - thumbHeight);

        // Past the track end, d is held near span, so the far end reaches the last page
        // (setScrollPosition clamps again).
        if (d > span)
            d = (float) (int) (span + 1.0f);

        setScrollPosition ((int) (d * perPixel));
        return;
    }

    if (draggingRows)
    {
        // Dragging past the bottom or top edge scrolls one row per drag event.
        if (e.y > height)
            setFirstVisibleRow (firstVisibleRow + 1);
        else if (e.y < 0 && firstVisibleRow > 0)
            setFirstVisibleRow (firstVisibleRow - 1);
    }
}

void QelGrid::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    if (e.y < 0)
        return;

    // One row per event, whatever the delta's size; a positive deltaY scrolls toward the top.
    if (wheel.deltaY > 0.0f)
        setScrollPosition (scrollPosition - 1);
    else if (wheel.deltaY < 0.0f)
        setScrollPosition (scrollPosition + 1);
}

void QelGrid::resized()
{
    // Cached for every scroll and paint calculation; until the first resize, getVisibleRows is 0.
    width = getWidth();
    height = getHeight();
}

//==============================================================================
void QelGrid::drawBackground (Graphics& g)
{
    // The picture stretched over the rows, kept at that size: a plain copy per
    // paint instead of a resampling one.
    const int w = width - scrollBarWidth - 15;

    if (w <= 0 || height <= 0 || ! gridBackgroundImage.isValid())
        return;

    if (stretchedBackground.getWidth() != w || stretchedBackground.getHeight() != height)
        stretchedBackground = gridBackgroundImage.rescaled (w, height, Graphics::mediumResamplingQuality);

    // The colour's alpha sets the opacity the image is drawn with.
    g.setColour (Colours::black.withAlpha ((uint8) 0x40));
    g.drawImageAt (stretchedBackground, 0, 0);
}

void QelGrid::paint (Graphics& g)
{
    drawBackground (g);
    paintRows (g);
    g.setColour (Colours::black.withAlpha ((uint8) 0x33));
    paintScrollBar (g);
    drawBackground (g);
}

void QelGrid::paintRows (Graphics& g)
{
    // Only whole rows are drawn; a partial row at the bottom stays blank.
    const int drawn = jmin (getVisibleRows(), rowCount);
    const int width1 = columnWidths[0], width2 = columnWidths[1], width3 = columnWidths[2];
    // With widths 50, 140 and 100, the text starts at x 7, 56 and 196.
    const int textX[3] = { 7, width1 + 6, width1 + width2 + 6 };
    const int lineWidth = 4 + width1 + width2 + width3;

    const Font plain ("Arial", (float) fontHeight, Font::plain);
    const Font bold ("Arial", (float) fontHeight, Font::bold);
    g.setFont (plain);

    for (int i = 0; i < drawn; ++i)
    {
        const int row = firstVisibleRow + i;

        if (row >= rowCount)
            break;

        const int y = i * rowHeight;
        const int baseline = y + fontHeight + 4;
        const int bank = entryBanks[row], program = entryPrograms[row];
        // Read on each paint, so renames and category changes show on the next repaint without
        // refilling the entries.
        const auto* source = state->getSynthBank (bank);

        const String texts[3] =
        {
            cellLabel (row),
            source != nullptr ? source->getProgramName (program) : String(),
            ParDes::categoryName (source != nullptr ? source->getByte (program, categoryByte) : 0)
        };

        g.setColour (Colour (0xff555555));
        g.drawRect (Rectangle<float> (0.0f, (float) y, (float) lineWidth, 1.0f), 1.0f);

        const bool selected = row == selectedRow;

        if (selected)
        {
            g.setColour (selectedRowColour);
            g.fillRect (0, y, lineWidth, rowHeight + 3);
            g.setFont (bold);
        }
        else if (! rowBackgroundColour.isTransparent())
        {
            g.setColour (rowBackgroundColour);
            g.fillRect (0, y, lineWidth, rowHeight - 1);
        }

        for (int column = 0; column < 3; ++column)
        {
            g.setColour (selected ? selectedTextColours[column] : textColours[column]);
            g.drawSingleLineText (texts[column], textX[column], baseline, Justification::left);
        }

        // The plain font is restored so that only the selected row is bold.
        if (selected)
            g.setFont (plain);
    }
}

void QelGrid::paintScrollBar (Graphics& g)
{
    const int visible = getVisibleRows();
    const int trackX = width - scrollBarWidth;
    const int trackHeight = rowHeight * visible;
    // Uses height, as getThumbY does, so the drawn thumb and the reported thumb position agree.
    rowsPerPixel = (float) (rowCount - visible) / (float) (height - thumbHeight);

    if (! rowBackgroundColour.isTransparent())
    {
        g.setColour (rowBackgroundColour);
        g.fillRect (trackX, 0, scrollBarWidth - 2, trackHeight);
    }

    // When every row fits in the visible rows' height, only the background strip is drawn.
    if (rowHeight * rowCount <= trackHeight)
        return;

    const Rectangle<float> track ((float) trackX, 0.0f, (float) (scrollBarWidth - 2), (float) trackHeight);
    g.setColour (Colour (0xff1f2224));
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (Colour (0x55808040));
    g.drawRoundedRectangle (track, 2.0f, 1.0f);

    // For example, a height equal to thumbHeight leaves the track without a thumb.
    if (! (rowsPerPixel > 0.0f) || ! std::isfinite (rowsPerPixel))
        return;

    g.setColour (Colours::black.withAlpha ((uint8) 0xe6));
    g.drawImage (gridThumbImage, trackX + scrollBarWidth / 18, (int) ((float) scrollPosition / rowsPerPixel),
                 scrollBarWidth - 2, thumbHeight + 2, 0, 0, thumbSourceWidth, thumbSourceHeight);
}
