/*
 * Keeps the program library as one flat block of 256-byte records, plus a staging block that
 * imports fill and commitStaging appends or swaps in. The list never shows the library directly.
 * refresh rebuilds rows (record indices passing the filter), resets selection and scrolling,
 * recounts categories and notifies listeners, so it must follow any change that moves records.
 * Scrolling goes through setTopRow, which clamps topRequest and topRow. paint and paintScrollBar
 * draw from topRow and thumbY. File dialogs answer through callbacks guarded by SafePointer.
 */
#include "library/QelFile.h"
#include "library/LibraryCodes.h"
#include "library/LibraryImages.h"
#include "library/ProgramLibrary.h"
#include "synth/Bank_Program.h"
#include "synth/DSI_Program.h"
#include "synth/ParDes.h"
#include "synth/SynthTypes.h"
#include <cstring>
#include <unordered_set>

using namespace juce;

namespace
{
    // The starting length of categoryCounts, not a limit: recountCategories grows the array for
    // any higher category byte.
    constexpr int numCounters = 30;

    // The first 256 bytes of block; missing bytes become 0.
    void copyRecord (const MemoryBlock& block, uint8* record) noexcept
    {
        // Zeroing first pads a short block: a 10-byte block gives 10 copied bytes then 246 zeros,
        // so it can still be compared as a whole record.
        std::memset (record, 0, QelFile::recordSize);
        std::memcpy (record, block.getData(), jmin (block.getSize(), (size_t) QelFile::recordSize));
    }
}

QelFile::QelFile (FileChooserRunner* runner)
    : chooserRunner (runner), files (std::make_unique<FileMan> (runner, this))
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    // One zero counter per category before any recount, so categories 0 to 29 read as 0 on an
    // empty library.
    categoryCounts.insertMultiple (0, 0, numCounters);
    thumbImage = LibraryImages::scrollThumbImage();
}

QelFile::~QelFile()
{
    // The timer stops first so no repeat scroll fires while members are destroyed. files is reset
    // explicitly so the FileMan goes before the rest of the list.
    stopTimer();
    files.reset();
}

void QelFile::closeFileDialogs()
{
    // A fresh FileMan takes the old one's place; the old one goes with it.
    files = std::make_unique<FileMan> (chooserRunner, this);
}

//==============================================================================
const uint8* QelFile::recordData (int index) const noexcept
{
    // Records lie back to back, so record i starts at i * 256: record 3 at byte 768.
    return isValidRecord (index) ? static_cast<const uint8*> (library.getData()) + (size_t) index * recordSize
                                 : nullptr;
}

MemoryBlock QelFile::getRecord (int index) const
{
    if (auto* data = recordData (index))
        return MemoryBlock (data, recordSize);

    return {};
}

void QelFile::fillStagingFromBlock (const MemoryBlock& block, int start)
{
    // Emptied first, so a negative start or a block with no whole record leaves staging empty
    // rather than holding an earlier import.
    staging.reset();

    if (start < 0)
        return;

    // A 600-byte block from start 13 gives 587 bytes, which is 2 records; the trailing 75 bytes
    // are ignored.
    const int available = LibraryFile::recordsFrom (block.getSize(), (size_t) start);

    if (available == 0)
        return;

    const auto* first = static_cast<const uint8*> (block.getData()) + start;
    // Keys point into block itself, so block must stay alive while the set is used; each record is
    // hashed once.
    std::unordered_set<LibraryFile::RecordKey, LibraryFile::RecordKeyHash> seen;
    seen.reserve ((size_t) available);
    // Sized for no duplicates, then cut to the kept count after the loop.
    staging.setSize ((size_t) available * recordSize);
    auto* out = static_cast<uint8*> (staging.getData());
    size_t kept = 0;

    // Of equal records the first stays.
    for (int i = 0; i < available; ++i)
    {
        const auto* record = first + (size_t) i * recordSize;

        // emplace fails for a record already seen, so only first copies are packed into staging:
        // records A B A leave A B, kept 2.
        if (seen.emplace (record).second)
            std::memcpy (out + kept++ * recordSize, record, recordSize);
    }

    staging.setSize (kept * recordSize);
}

void QelFile::fillStagingFromBank (const Bank_Program& bank, int count)
{
    // A bank never holds more than 128 programs: nothing past them is staged.
    count = jlimit (0, ProgramLayout::numSlots, count);
    auto image = bank.getBankBlock();
    // The bank image is cut to count records so only the requested programs are staged; count 0
    // stages nothing.
    image.setSize ((size_t) count * recordSize);
    fillStagingFromBlock (image, 0);
}

void QelFile::importProgramBankFile (std::function<void()> done)
{
    // Cleared before the dialog opens, so a cancelled or failed import leaves nothing to commit.
    staging.reset();
    SafePointer<QelFile> safeThis (this);

    files->browseProgramBankFile ([safeThis, done] (bool loaded)
    {
        // The list was deleted while the dialog was open: nothing runs, not even done.
        if (safeThis == nullptr)
            return;

        if (loaded)
        {
            auto& self = *safeThis;
            const auto* program = self.files->getProgram();
            Bank_Program bank ("Program Bank");
            bank.loadSysexImage (program->getData());

            // Dumps past the 128th have no slot: they are left out, never staged as empty records.
            self.fillStagingFromBank (bank, jmin (program->getDumpCount(), ProgramLayout::numSlots));
        }

        // done runs whether or not a file loaded; getNumStaged then shows what arrived.
        if (done)
            done();
    });
}

void QelFile::commitStaging (bool append)
{
    if (staging.isEmpty())
        return;

    // Without append the old library is dropped first; either way refresh(0) turns the filter off
    // and resets selection and scrolling.
    if (! append)
        library.reset();

    library.append (staging.getData(), staging.getSize());
    refresh (0);
}

MemoryBlock QelFile::buildLibraryImage() const
{
    return LibraryFile::buildImage (library.getData(), getNumRecords());
}

bool QelFile::saveLibraryTo (const File& file)
{
    // An empty library returns false before any file is touched, so an existing file keeps its
    // records.
    if (getNumRecords() == 0)
        return false;

    const auto image = buildLibraryImage();
    return FileMan::replaceFileSafely (file, image.getData(), image.getSize());
}

void QelFile::saveLibraryAs (std::function<void (int, const File&)> done, std::function<bool (const File&)> writeTo)
{
    SafePointer<QelFile> safeThis (this);

    files->browse (FileMan::saveMode, 104, "Untitled", [safeThis, done, writeTo] (bool chosen)
    {
        if (safeThis == nullptr)
            return;

        // Starts as cancelled; only a chosen path leads to a write, whose outcome picks written or
        // failed. On cancel target stays a default File.
        int result = saveCancelled;
        File target;

        if (chosen)
        {
            target = File (safeThis->files->getChosenPath());
            // A given writeTo replaces saveLibraryTo entirely, so its return value alone decides
            // the result.
            const bool written = writeTo ? writeTo (target) : safeThis->saveLibraryTo (target);
            result = written ? saveWritten : saveFailed;
        }

        if (done)
            done (result, target);
    });
}

void QelFile::takeLibrary (const MemoryBlock& records)
{
    // Which copy of its bytes the selection is, so that the same copy is found again.
    MemoryBlock selected;
    // Counts equal records before the selection: with records A B A and the second A selected,
    // copy is 1.
    int copy = 0;

    if (hasSelectedRecord())
    {
        selected = getRecord (selectedRecord);

        for (int i = 0; i < selectedRecord; ++i)
            copy += std::memcmp (recordData (i), selected.getData(), recordSize) == 0 ? 1 : 0;
    }

    // Saved because refresh resets topRequest to 0; setTopRow restores it afterwards.
    const int top = topRequest;

    replaceLibrary (records);
    // refresh clears the selection without sending a row-selected notice; the loop below puts it
    // back directly.
    refresh (filterOn);

    if (! selected.isEmpty())
    {
        for (int i = 0; i < getNumRecords(); ++i)
        {
            // copy-- passes over equal records until the one of the same rank: with copy 1 the
            // first A is skipped and the second taken. If fewer copies remain, nothing is
            // selected.
            if (std::memcmp (recordData (i), selected.getData(), recordSize) != 0 || copy-- > 0)
                continue;

            // A record hidden by the filter stays unselected, but the search still stops at it.
            if (const int row = rows.indexOf (i); row >= 0)
            {
                // Set directly rather than through selectRow, so no row-selected notice goes out.
                selectedRow = row;
                selectedRecord = i;
            }

            break;
        }
    }

    // setTopRow clamps the saved value to the new row count; a saved 0 needs no work.
    setTopRow (top);
    repaint();
}

void QelFile::replaceLibrary (const MemoryBlock& records)
{
    // Bytes past the last whole record are dropped: 600 bytes keep 512.
    library.replaceAll (records.getData(), records.getSize() / recordSize * recordSize);
}

int QelFile::findRecord (const uint8* record) const
{
    const auto* data = static_cast<const uint8*> (library.getData());

    // Scans in library order, so among duplicates the lowest index is returned.
    for (int i = 0; i < getNumRecords(); ++i)
    {
        const auto* candidate = data + (size_t) i * recordSize;

        // Category and two name bytes first: most records differ there.
        if (candidate[ProgramLayout::categoryByte] == record[ProgramLayout::categoryByte]
             && candidate[ProgramLayout::nameStart] == record[ProgramLayout::nameStart]
             && candidate[ProgramLayout::nameStart + 3] == record[ProgramLayout::nameStart + 3]
             && std::memcmp (candidate, record, recordSize) == 0)
            return i;
    }

    return -1;
}

bool QelFile::containsRecord (const MemoryBlock& record) const
{
    uint8 bytes[recordSize];
    // A block of any length is padded with zeros or cut to 256 bytes before the search.
    copyRecord (record, bytes);
    return findRecord (bytes) >= 0;
}

void QelFile::addNamedProgram (const String& name, const MemoryBlock& record)
{
    DSI_Program program;
    program.setDataBlock (record);
    // The record is matched and stored as it stands after the name is written, not as passed in.
    program.setName (name);

    int shown = -1;

    // Only a 256-byte result is searched or added; otherwise shown stays -1 and the list is only
    // refreshed.
    if (program.getData().size() == recordSize)
    {
        const auto* named = program.getData().getRawDataPointer();
        shown = findRecord (named);

        if (shown < 0)
        {
            // The new record's index is the count taken before the append.
            shown = getNumRecords();
            library.append (named, recordSize);
        }
    }

    refresh (filterOn);

    // The added record, or the equal one already in the library; nothing when
    // the filter hides it.
    const int row = rows.indexOf (shown);

    if (shown >= 0 && row >= 0)
        selectRow (row);
}

String QelFile::recordName (int index) const
{
    const auto* record = recordData (index);

    if (record == nullptr)
        return {};

    String name;

    for (int i = 0; i < ProgramLayout::nameLength; ++i)
    {
        const auto code = record[ProgramLayout::nameStart + i];
        // One character per name byte, so every name has the full name length; a byte 0 shows as
        // "A".
        name += String::charToString (code >= 32 && code <= 127 ? (juce_wchar) code : (juce_wchar) 'A');
    }

    return name;
}

void QelFile::setRecordName (int index, const String& name)
{
    // Written in place: record indices do not change, so the rows stay valid.
    if (isValidRecord (index))
        DSI_Program::writeName (static_cast<uint8*> (library.getData()) + (size_t) index * recordSize, name);
}

int QelFile::recordCategory (int index) const
{
    const auto* record = recordData (index);
    // Outside the library the category reads as 0.
    return record != nullptr ? record[ProgramLayout::categoryByte] : 0;
}

void QelFile::setRecordCategory (int index, int category)
{
    // Written in place with no refresh or recount; the cast keeps only the low 8 bits, so 257 is
    // stored as 1.
    if (isValidRecord (index))
        static_cast<uint8*> (library.getData())[(size_t) index * recordSize + ProgramLayout::categoryByte] = (uint8) category;
}

void QelFile::removeSelected()
{
    if (! hasSelectedRecord())
        return;

    // Later records shift down by one, so the old rows point at the wrong records until refresh
    // rebuilds them.
    library.removeSection ((size_t) selectedRecord * recordSize, recordSize);
    refresh (filterOn);
}

void QelFile::clearLibrary()
{
    library.reset();
    refresh (0);
}

//==============================================================================
void QelFile::refresh (int newFilterOn)
{
    filterOn = newFilterOn;
    topRow = 0;
    topRequest = 0;
    selectedRow = -1;
    // Selection and scrolling always reset: indices from before may now name other records.
    selectedRecord = -1;

    rows.clearQuick();
    rows.ensureStorageAllocated (getNumRecords());
    const auto* data = static_cast<const uint8*> (library.getData());

    // With the filter on, a row holds each record whose category byte equals filterCategory, in
    // library order: categories 2 5 2 with filter 2 give rows 0 and 2.
    for (int i = 0; i < getNumRecords(); ++i)
        if (filterOn == 0 || data[(size_t) i * recordSize + ProgramLayout::categoryByte] == filterCategory)
            rows.add (i);

    updateThumbY();
    repaint();
    // Counted last and broadcast once the rows are in place.
    recountCategories();
}

void QelFile::selectRow (int row)
{
    // An out-of-range row is ignored with no notice.
    if (! isPositiveAndBelow (row, rows.size()))
        return;

    selectedRow = row;
    selectedRecord = rows.getUnchecked (row);
    repaint();
    // Listeners get the record index, not the row.
    notifyListChanged (QelFileNotice::rowSelected, selectedRecord);
}

void QelFile::recountCategories()
{
    for (auto& count : categoryCounts)
        count = 0;

    const auto* data = static_cast<const uint8*> (library.getData());

    for (int i = 0; i < getNumRecords(); ++i)
    {
        const int category = data[(size_t) i * recordSize + ProgramLayout::categoryByte];

        // A new high category grows the array: category 40 with 30 counters adds 11 zeros so index
        // 40 exists.
        if (category >= categoryCounts.size())
            categoryCounts.insertMultiple (categoryCounts.size(), 0, category + 1 - categoryCounts.size());

        ++categoryCounts.getReference (category);
    }

    notifyListChanged (QelFileNotice::categoriesCounted, QelFileNotice::allCounters);
}

void QelFile::addListener (QelFileListener* listener)
{
    const ScopedLock sl (listenerLock);

    // Null is ignored, and a listener is kept once however often it registers.
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void QelFile::removeListener (QelFileListener* listener)
{
    const ScopedLock sl (listenerLock);
    listeners.removeFirstMatchingValue (listener);
}

void QelFile::notifyListChanged (int notice, int value)
{
    // Walks from the last listener down; listeners[i] yields null for an index now out of range,
    // which the check skips.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->libraryListChanged (notice, value);
}

//==============================================================================
void QelFile::setTopRow (int row)
{
    // A repeated request returns early without recomputing topRow.
    if (row == topRequest)
        return;

    const int fit = getRowsThatFit();
    // The first row stays within the last full page: 50 rows with 10 fitting limit it to 0..40, so
    // 45 becomes 40 and -3 becomes 0.
    row = jmax (0, jmin (row, rows.size() - fit));
    topRequest = row;
    // With fewer rows than fit, rows.size() - fit is negative and topRow ends at 0.
    topRow = jmax (0, jmin (jmin (rows.size() - 1, row), rows.size() - fit));
    updateThumbY();
    repaint();
}

void QelFile::updateThumbY()
{
    const int spare = rows.size() - getRowsThatFit();
    const int travel = height - thumbHeight;

    if (spare <= 0 || travel <= 0)
    {
        thumbY = 0;
        return;
    }

    const double ratio = (double) spare / (double) travel;
    // Maps topRequest onto the thumb's travel: 50 rows, 10 fitting, height 340 and thumb 43 give
    // spare 40 and travel 297, so top 20 puts thumbY at 148.
    thumbY = (int) ((double) topRequest / ratio);
}

void QelFile::mouseDown (const MouseEvent& e)
{
    grabKeyboardFocus();
    rowPressed = thumbDragged = false;

    const int x = e.x, y = e.y;

    // The row area ends 30 pixels before rowWidth; x exactly 0 or rowWidth - 30 hits neither
    // branch.
    if (x > 0 && x < rowWidth - 30)
    {
        rowPressed = true;

        if (! rows.isEmpty())
            selectRow (jlimit (0, rows.size() - 1, y / rowHeight + topRow));

        return;
    }

    if (x > rowWidth - 30 && needsScrollBar())
    {
        // Inside the thumb a drag starts. Above it the list scrolls up one row, below it down one,
        // and the timer repeats that every 200 ms until mouseUp.
        if (y > thumbY && y < thumbY + thumbHeight)
        {
            thumbDragged = true;
            return;
        }

        scrollDirection = y <= thumbY ? 1 : 0;
        setTopRow (topRequest + (scrollDirection == 1 ? -1 : 1));
        startTimer (scrollRepeatMs);
    }
}

void QelFile::timerCallback()
{
    setTopRow (topRequest + (scrollDirection == 1 ? -1 : 1));
}

void QelFile::mouseUp (const MouseEvent&)
{
    stopTimer();
}

void QelFile::mouseDrag (const MouseEvent& e)
{
    const int fit = getRowsThatFit();

    if (thumbDragged)
    {
        // The thumb's travel over the rows that fit; position maps linearly onto the first row:
        // track 297, 40 spare rows and position 148 give row 19.
        const int track = rowHeight * fit - thumbHeight;

        if (track > 0)
        {
            const int position = jmax (0, e.y - 23);
            setTopRow ((int) ((double) jmin (position, track + 1) * (double) (rows.size() - fit) / (double) track));
        }

        return;
    }

    if (rowPressed)
    {
        // Dragging from a row past the list's bottom or top edge scrolls one row per drag event.
        if (e.y > getHeight())
            setTopRow (topRequest + 1);
        else if (e.y < 0)
            setTopRow (topRequest - 1);
    }
}

void QelFile::mouseDoubleClick (const MouseEvent&)
{
    // Only a double click on a row: the one on the scroll bar scrolls twice.
    if (! rowPressed || rows.isEmpty())
        return;

    // The call carries no row; the row chosen by the press is the current selection.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->libraryRowDoubleClicked (0, 0);
}

void QelFile::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    if (! needsScrollBar() || wheel.deltaY == 0.0f)
        return;

    // One row per wheel event whatever the delta: negative deltaY moves down.
    setTopRow (topRequest + (wheel.deltaY < 0.0f ? 1 : -1));
}

bool QelFile::keyPressed (const KeyPress&)
{
    // No key is handled, so every key press passes on.
    return false;
}

void QelFile::resized()
{
    width = getWidth();
    // Cached for the thumb and row arithmetic; the thumb is then placed for the new height.
    height = getHeight();
    updateThumbY();
}

//==============================================================================
void QelFile::paint (Graphics& g)
{
    g.fillAll (background);

    // Only rows from topRow that fit are painted; the row check stops at the list's end.
    const int visible = jmin (rows.size(), getRowsThatFit());

    for (int i = 0; i < visible; ++i)
    {
        const int row = topRow + i;

        if (row < rows.size())
            paintRow (g, row, rowHeight * i);
    }

    if (needsScrollBar())
        paintScrollBar (g);
}

void QelFile::paintRow (Graphics& g, int row, int y)
{
    // Rows are drawn at this fixed width whatever rowWidth is.
    constexpr int drawnWidth = 298;
    const bool selected = row == selectedRow;
    const int record = rows.getUnchecked (row);
    const int style = selected ? Font::bold : Font::plain;

    Graphics::ScopedSaveState saved (g);
    g.setOrigin (0, y);
    g.reduceClipRegion (0, 0, drawnWidth, rowHeight);
    g.fillAll (background);

    const Rectangle<float> box (0.0f, 4.0f, (float) drawnWidth, 26.0f);
    g.setColour (selected ? selectedFill : rowFill);
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (rowOutline);
    g.drawRoundedRectangle (box, 4.0f, 2.0f);

    g.setColour (selected ? selectedNumberColour : numberColour);
    g.setFont (Font ("Arial", numberFontHeight, style));
    // The number is the position in the shown list, not the record index.
    g.drawSingleLineText (String (row + 1), 7, 18);

    g.setColour (selected ? selectedNameColour : nameColour);
    g.setFont (Font ("Arial", nameFontHeight, style));
    g.drawSingleLineText (recordName (record), 44, 22);

    g.setColour (selected ? selectedCategoryColour : categoryColour);
    g.setFont (Font ("Arial", categoryFontHeight, style));
    g.drawText (ParDes::categoryName (recordCategory (record)), Rectangle<int> (0, 6, 282, 20),
                Justification::bottomRight, true);
}

void QelFile::paintScrollBar (Graphics& g)
{
    const Rectangle<float> track (305.0f, 0.0f, 24.0f, (float) height);
    g.setColour (Colour (0x50323030));
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (Colour (0x5a4b4f57));
    g.drawRoundedRectangle (track, 3.0f, 2.1f);

    // Recomputed at each paint so the thumb follows topRequest.
    updateThumbY();
    g.setOpacity (1.0f);
    g.drawImage (thumbImage, 304, thumbY, scrollBarWidth, thumbHeight, 0, 0, scrollBarWidth, thumbHeight);
}
