/*
 * Draws the host preset bank as a scrolling list of rows and turns mouse input into row selection,
 * listener notices and scrolling. Rows map to bank slots through entries, and each paint reads
 * names and categories live from the host bank. firstVisibleRow, scrollPosition,
 * lastRequestedPosition and thumbY move together through scrollToShow, setScrollPosition and
 * updateThumb. A press in the strip right of the rows either drags the thumb or steps one row and
 * starts the timer, which repeats that step until mouseUp. loadProgramBankFile goes through the
 * FileMan dialog to a Bank_Program and then copyBankToHostBank.
 */
#include "library/Plugin_File.h"
#include "library/BankPageImages.h"
#include "library/PresetBankCodes.h"
#include "synth/Bank_Program.h"
#include "synth/DSI_Program.h"
#include "synth/ParDes.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

// Each row starts mapped to the slot of the same number, using the default row count.
Plugin_File::Plugin_File (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse),
      files (std::make_unique<FileMan> (processorToUse.getState().getFileChooserRunner(), this))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);

    for (int slot = 0; slot < rowCount; ++slot)
        entries.add (slot);

    thumbImage = BankPageImages::gridThumbImage();
}

// The timer is stopped first so no scroll step runs on a list being destroyed.
Plugin_File::~Plugin_File()
{
    stopTimer();
    files.reset();
}

// The old file manager is dropped and a fresh one takes its place, so the list can browse again
// afterwards.
void Plugin_File::closeFileDialogs()
{
    files = std::make_unique<FileMan> (processor->getState().getFileChooserRunner(), this);
}

//==============================================================================
void Plugin_File::setColumnWidths (Array<int>& widths)
{
    // The column count follows the number of widths, and the row count follows
    // ProgramLayout::numSlots rather than the default. Both scroll positions go back to 0, so a
    // later request for position 0 is ignored because the list is already there.
    columnWidths = widths;
    columnCount = widths.size();

    entries.clearQuick();

    for (int slot = 0; slot < ProgramLayout::numSlots; ++slot)
        entries.add (slot);

    rowCount = entries.size();
    selectedRow = selectedSlot = -1;
    firstVisibleRow = 0;
    scrollPosition = lastRequestedPosition = 0;
    updateThumb();
    widths.clear();
    repaint();
}

void Plugin_File::setFontHeights (float number, float name, float category) noexcept
{
    numberFontHeight = number;
    nameFontHeight = name;
    categoryFontHeight = category;
}

// A null listener is ignored, and adding one twice leaves a single entry.
void Plugin_File::addListener (PlugFileListener* listener)
{
    const ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void Plugin_File::removeListener (PlugFileListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void Plugin_File::notifyRowSelected (int code)
{
    // A listener may hide the window that holds this list.
    SafePointer<Plugin_File> safeThis (this);

    // The loop runs backwards, so a listener that removes itself does not cause the next one to be
    // skipped. It stops as soon as a listener has deleted the list.
    for (int i = listeners.size(); --i >= 0 && safeThis != nullptr;)
        if (auto* listener = listeners[i])
            listener->presetRowSelected (code, selectedRow);
}

//==============================================================================
int Plugin_File::lastFirstRow() const noexcept
{
    // For example, 128 rows with 10 visible give 118. When every row fits, the result is 0.
    return jmax (0, rowCount - getVisibleRows());
}

void Plugin_File::scrollToShow (int row)
{
    // For example, with 128 rows and 10 visible, row 125 gives min(125, 127, 118) = 118. The outer
    // jmax keeps the result at 0 when more rows fit than exist.
    firstVisibleRow = jmax (0, jmin (row, rowCount - 1, rowCount - getVisibleRows()));

    // The thumb stands for the rows shown: the next scroll step goes on from here.
    scrollPosition = lastRequestedPosition = firstVisibleRow;
    updateThumb();
}

void Plugin_File::showRow (int row)
{
    // A row of -1 or any row past the end is ignored.
    if (! isPositiveAndBelow (row, rowCount))
        return;

    const bool inView = row >= firstVisibleRow && row < firstVisibleRow + getVisibleRows();

    // A row that is already selected and in view causes no scroll and no repaint.
    if (row == selectedRow && inView)
        return;

    selectedRow = row;
    selectedSlot = entries[row];
    scrollToShow (row);
    repaint();
}

void Plugin_File::setScrollPosition (int position)
{
    // The check compares against the last requested position, not the clamped one. With a maximum
    // of 118, a request for 119 leaves the list at 118, and the next step asks for 119 again and
    // is dropped, so a held arrow or a timer at either end causes no repaints.
    if (position == lastRequestedPosition)
        return;

    lastRequestedPosition = position;
    // The maximum is negative when all rows fit, and the jmax calls then pin both values to 0.
    const int maximum = rowCount - getVisibleRows();
    scrollPosition = jmax (0, jmin (position, maximum));
    firstVisibleRow = jmax (0, jmin (scrollPosition, rowCount - 1, maximum));
    updateThumb();
    repaint();
}

//==============================================================================
int Plugin_File::copyBankToHostBank (const Bank_Program& source, int count)
{
    auto& host = processor->getHostPresetBank();
    // A negative count copies nothing, and a count above the slot count is cut to it.
    count = jlimit (0, ProgramLayout::numSlots, count);

    for (int slot = 0; slot < count; ++slot)
        host.setProgramBlock (slot, source.getProgramBlock (slot));

    repaint();
    return count;
}

void Plugin_File::loadProgramBankFile (std::function<void (int)> done)
{
    // The dialog answers later, possibly after the list is deleted. In that case done is never
    // called.
    SafePointer<Plugin_File> safeThis (this);

    files->browseProgramBankFile ([safeThis, done] (bool loaded)
    {
        if (safeThis == nullptr)
            return;

        int replaced = 0;

        if (loaded)
        {
            // The program comes from the same file manager that ran the dialog. The dump count,
            // not the size of the bank, decides how many slots are replaced.
            const auto* program = safeThis->files->getProgram();
            Bank_Program bank ("Program Bank");
            bank.loadSysexImage (program->getData());
            replaced = safeThis->copyBankToHostBank (bank, program->getDumpCount());
        }

        // done also runs with 0 when the dialog was dismissed.
        if (done)
            done (replaced);
    });
}

//==============================================================================
void Plugin_File::mouseDown (const MouseEvent& e)
{
    draggingRows = draggingThumb = false;
    grabKeyboardFocus();
    pressPosition = e.getPosition();

    const int x = e.x, y = e.y;
    clickedColumn = -1;

    // Columns lie side by side from x = 0. Their edges are exclusive, so with widths {40, 150}, x
    // = 100 gives column 1 while x = 40 leaves -1.
    for (int i = 0, left = 0; i < jmin (columnCount, columnWidths.size()); ++i)
    {
        const int right = left + columnWidths.getUnchecked (i);

        if (x > left && x < right)
            clickedColumn = i;

        left = right;
    }

    // The rows take x from 0 to listWidth - 30, and the scroll bar takes the strip to the right of
    // that.
    if (x > 0 && x < listWidth - 30)
    {
        draggingRows = true;

        if (rowCount <= 0)
            return;

        // For example, y = 80 with rowHeight 34 and first visible row 5 gives 2 + 5 = 7, clamped
        // to the last row.
        selectedRow = jlimit (0, rowCount - 1, y / rowHeight + firstVisibleRow);
        selectedSlot = entries[selectedRow];
        repaint();

        SafePointer<Plugin_File> safeThis (this);
        notifyRowSelected (PresetListNotice::rowSelected);

        if (safeThis != nullptr && e.mods.isRightButtonDown())
        {
            // Array::operator[] yields 0 past the end. With no widths, every right click therefore
            // asks for the category.
            const int nameColumnEnd = columnWidths[0] + columnWidths[1];
            notifyRowSelected (x >= nameColumnEnd ? PresetListNotice::categoryRequested
                                                  : PresetListNotice::menuRequested);
        }

        return;
    }

    if (x > listWidth - 30 && needsScrollBar())
    {
        // Only a press strictly inside the thumb starts a drag. A press at or above its top
        // scrolls up, and any other press scrolls down, once at once and then every scrollRepeatMs
        // until mouseUp.
        if (y > thumbY && y < thumbY + thumbHeight)
        {
            draggingThumb = true;
            return;
        }

        scrollDirection = y <= thumbY ? 1 : 0;
        setScrollPosition (scrollPosition + (scrollDirection == 1 ? -1 : 1));
        startTimer (scrollRepeatMs);
    }
}

void Plugin_File::timerCallback()
{
    setScrollPosition (scrollPosition + (scrollDirection == 1 ? -1 : 1));
}

void Plugin_File::mouseUp (const MouseEvent&)
{
    stopTimer();
}

void Plugin_File::mouseDrag (const MouseEvent& e)
{
    const int visible = getVisibleRows();

    if (draggingThumb)
    {
        // span is how far the thumb can travel within the visible rows. For example, 10 rows of 34
        // px with a 43 px thumb give 297 px. With 128 rows, e.y = 200 gives d = 177 and position
        // 177 × 118 / 297 = 70. Past the span, d becomes span + 1, which lands on the last page.
        const float span = (float) (rowHeight * visible - thumbHeight);

        // The span is zero or negative when the thumb is taller than the visible rows.
        if (span <= 0.0f)
            return;

        const float perPixel = (float) (rowCount - visible) / span;
        float d = (float) jmax (0, e.y - thumbHeight + 20);

        if (d > span)
            d = span + 1.0f;

        setScrollPosition ((int) (d * perPixel));
        return;
    }

    if (draggingRows)
    {
        // Dragging below or above the list scrolls one row per drag event.
        if (e.y > getHeight())
            setScrollPosition (scrollPosition + 1);
        else if (e.y < 0)
            setScrollPosition (scrollPosition - 1);
    }
}

void Plugin_File::mouseDoubleClick (const MouseEvent&)
{
    // Only a double click on a row: the one on the scroll bar scrolls twice.
    if (! draggingRows || rowCount <= 0)
        return;

    SafePointer<Plugin_File> safeThis (this);

    for (int i = listeners.size(); --i >= 0 && safeThis != nullptr;)
        if (auto* listener = listeners[i])
            listener->presetRowDoubleClicked (0, 0);
}

void Plugin_File::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    // Each wheel event moves exactly one row whatever its size, and an upward wheel scrolls toward
    // row 0.
    if (! needsScrollBar() || wheel.deltaY == 0.0f)
        return;

    setScrollPosition (scrollPosition + (wheel.deltaY > 0.0f ? -1 : 1));
}

bool Plugin_File::keyPressed (const KeyPress&)
{
    // Returning false lets the key go on to other components.
    return false;
}

void Plugin_File::resized()
{
    // getVisibleRows and updateThumb read these cached sizes.
    width = getWidth();
    height = getHeight();

    // A new height may leave fewer rows below the first one than fit.
    if (firstVisibleRow > lastFirstRow())
        scrollToShow (firstVisibleRow);

    updateThumb();
}

//==============================================================================
void Plugin_File::paint (Graphics& g)
{
    g.fillAll (background);
    paintRows (g);

    if (needsScrollBar())
        paintScrollBar (g);
}

void Plugin_File::paintRows (Graphics& g)
{
    const int shown = jmin (getVisibleRows(), rowCount);

    for (int i = 0; i < shown; ++i)
    {
        const int row = firstVisibleRow + i;

        if (row >= rowCount)
            break;

        // Each row gets its own saved state, so the origin and clip do not build up from row to
        // row. The clip stops 4 px short of listWidth, keeping row text out of the scroll bar.
        Graphics::ScopedSaveState saved (g);
        g.setOrigin (0, i * rowHeight);
        g.reduceClipRegion (0, 0, listWidth - 4, rowHeight);
        renderRow (g, row);
    }
}

void Plugin_File::renderRow (Graphics& g, int row)
{
    // Names and categories are read at paint time, so a repaint after the bank changes shows its
    // new contents. Slot numbers are drawn from 1.
    const auto& bank = processor->getHostPresetBank();
    const bool selected = row == selectedRow;
    const int slot = entries[row];
    const int style = selected ? Font::bold : Font::plain;

    g.fillAll (background);

    const Rectangle<float> box (0.0f, 4.0f, (float) (listWidth - 4), (float) (rowHeight - 8));
    g.setColour (selected ? selectedRowFill : rowFill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (rowOutline);
    g.drawRoundedRectangle (box, 4.0f, 2.0f);

    g.setColour (selected ? selectedNumberColour : numberColour);
    g.setFont (Font ("Arial", numberFontHeight, style));
    g.drawSingleLineText (String (slot + 1), 7, (int) numberFontHeight + 4);

    g.setColour (selected ? selectedNameColour : nameColour);
    g.setFont (Font ("Arial", nameFontHeight, style));
    g.drawSingleLineText (bank.getProgramName (slot), 44, (int) numberFontHeight + 8);

    g.setColour (selected ? selectedCategoryColour : categoryColour);
    g.setFont (Font ("Arial", categoryFontHeight, style));
    g.drawText (ParDes::categoryName (bank.getCategory (slot)), Rectangle<int> (0, 6, listWidth - 20, 20),
                Justification::bottomRight, true);
}

void Plugin_File::updateThumb()
{
    // For example, a height of 340 and a 43 px thumb give 297 px of travel. With 118 hidden rows,
    // position 59 puts the thumb at y = 148. When every row fits, rowsPerPixel is not positive and
    // the thumb stays at 0.
    const int travel = height - thumbHeight;
    rowsPerPixel = travel > 0 ? (float) (rowCount - getVisibleRows()) / (float) travel : 0.0f;
    thumbY = rowsPerPixel > 0.0f ? (int) ((float) scrollPosition / rowsPerPixel) : 0;
}

void Plugin_File::paintScrollBar (Graphics& g)
{
    // The thumb is recomputed here, so it matches the current height even when paint comes before
    // resized.
    const int x0 = listWidth + scrollBarWidth / 18;
    updateThumb();

    const Rectangle<float> track ((float) (x0 + 1), 0.0f, (float) (scrollBarWidth - 12), (float) height);
    g.setColour (Colour (0x50323030));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (Colour (0x5a4b4f57));
    g.drawRoundedRectangle (track, 3.0f, 2.1f);

    if (getVisibleRows() >= rowCount)
        return;

    g.setOpacity (1.0f);
    // The image is drawn at its own size, because the source and destination rectangles are equal.
    g.drawImage (thumbImage, x0, thumbY, scrollBarWidth, thumbHeight, 0, 0, scrollBarWidth, thumbHeight);
}
