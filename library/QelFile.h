#pragma once

#include "library/QelFileListener.h"
#include "synth/FileMan.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class Bank_Program;
class FileChooserRunner;

// The program library and the scrolling list that shows it.
//
// The library is any number of whole 256-byte ProgramRecords back to back, in
// the order they were added (duplicates can occur). Imports go through a
// staging area: an import fills it, and a commit appends it to the library or
// replaces the library with it. The list shows every record, or with the
// filter on only the records of one category; it keeps the rows (the record
// index of each visible row) and the selected row.
//
// The list scrolls in whole rows: a thumb dragged by its lower edge, one row
// per wheel event or per press above or below the thumb (repeated every 200 ms
// while held), the first visible row kept within the last full page.
//
// Message thread only. File dialogs run asynchronously; their results arrive
// in callbacks, never after this list is deleted (an open dialog closes with it).
class QelFile : public juce::Component,
                public juce::Timer
{
public:
    // The result saveLibraryAs hands to its callback.
    static constexpr int saveCancelled = 0;
    static constexpr int saveWritten = 1;
    static constexpr int saveFailed = -1;

    static constexpr int recordSize = 256;
    static constexpr int scrollRepeatMs = 200;

    // runner: where file dialogs are shown; null means JUCE's own.
    explicit QelFile (FileChooserRunner* runner = nullptr);
    ~QelFile() override;

    //==============================================================================
    // The library and its staging area
    int getNumRecords() const noexcept        { return (int) (library.getSize() / recordSize); }
    int getNumStaged() const noexcept         { return (int) (staging.getSize() / recordSize); }
    bool isValidRecord (int index) const noexcept { return index >= 0 && index < getNumRecords(); }
    const juce::uint8* recordData (int index) const noexcept;   // null outside the library
    juce::MemoryBlock getRecord (int index) const;              // empty outside the library
    const juce::MemoryBlock& getLibraryData() const noexcept    { return library; }
    const juce::MemoryBlock& getStagingData() const noexcept    { return staging; }

    // The staging area becomes the records that begin at byte start of block,
    // each equal record once (the first stays). Records are not compared with
    // the library.
    void fillStagingFromBlock (const juce::MemoryBlock& block, int start);

    // The first count programs of bank (at most its 128) go through fillStagingFromBlock.
    void fillStagingFromBank (const Bank_Program& bank, int count);

    // Empties the staging area, asks for a program-bank file and stages its
    // programs (at most 128). done is called after the dialog, chosen or not.
    void importProgramBankFile (std::function<void()> done);

    void clearStaging()                       { staging.reset(); }

    // Closes a file dialog of the list that is still open, without an answer.
    void closeFileDialogs();

    // Appends the staged records (or replaces the library with them) and
    // shows the list unfiltered. Nothing happens while nothing is staged.
    void commitStaging (bool append);

    // The library file image of the library; empty for an empty library.
    juce::MemoryBlock buildLibraryImage() const;

    // Writes the library file. Nothing is written for an empty library. The
    // file is replaced safely: a failed write keeps the old file. True when
    // the file now holds the library.
    bool saveLibraryTo (const juce::File& file);

    // Asks for a file name and saves the library there, through writeTo when
    // it is given (the page's write of a file it shares with other instances),
    // else through saveLibraryTo; done gets saveWritten, saveFailed or
    // saveCancelled, and the chosen file.
    void saveLibraryAs (std::function<void (int result, const juce::File& target)> done,
                        std::function<bool (const juce::File& target)> writeTo = {});

    // The library becomes the whole records of records as they are; the rows
    // are not rebuilt.
    void replaceLibrary (const juce::MemoryBlock& records);

    // The library becomes records (whole records back to back) while the view
    // stays as the user left it: the rows are rebuilt with the filter in
    // force, the selected record stays selected when records still hold it
    // (the same copy of equal records, counted from the first) and the list
    // keeps its first visible row. No row-selected notice is sent: nothing is
    // applied again.
    void takeLibrary (const juce::MemoryBlock& records);

    bool containsRecord (const juce::MemoryBlock& record) const;
    int findRecord (const juce::uint8* record) const;   // first equal record, -1 for none

    // Names the record, appends it unless the library holds an equal record,
    // refreshes the list with the filter in force and selects the row of the
    // record (the new one, or the equal one already there) when it is shown.
    void addNamedProgram (const juce::String& name, const juce::MemoryBlock& record);

    // The 16 name bytes: 32 to 127 as that character, any other byte as "A".
    juce::String recordName (int index) const;

    // The name cut or padded to 16; codes 20 to 159 kept, others stored as blanks.
    void setRecordName (int index, const juce::String& name);

    int recordCategory (int index) const;
    void setRecordCategory (int index, int category);

    void removeSelected();
    void clearLibrary();

    //==============================================================================
    // Rows, filter and selection
    void refresh (int filterOn);
    void selectRow (int row);
    void recountCategories();

    int getNumRows() const noexcept           { return rows.size(); }
    int getRowRecord (int row) const noexcept { return rows[row]; }
    int getSelectedRow() const noexcept       { return selectedRow; }
    int getSelectedRecord() const noexcept    { return selectedRecord; }
    bool hasSelectedRecord() const noexcept   { return ! rows.isEmpty() && isValidRecord (selectedRecord); }
    int getFilterOn() const noexcept          { return filterOn; }
    int getFilterCategory() const noexcept    { return filterCategory; }
    void setFilterCategory (int category) noexcept  { filterCategory = category; }
    int getCategoryCount (int category) const noexcept { return categoryCounts[category]; }

    void addListener (QelFileListener* listener);
    void removeListener (QelFileListener* listener);

    //==============================================================================
    // The list view
    void setRowHeight (int newHeight) noexcept { rowHeight = juce::jmax (1, newHeight); }
    void setRowWidth (int newWidth) noexcept   { rowWidth = newWidth; }
    int getRowHeight() const noexcept         { return rowHeight; }
    int getRowWidth() const noexcept          { return rowWidth; }

    // The number of whole rows that fit the list's height.
    int getRowsThatFit() const noexcept       { return height / rowHeight; }
    bool needsScrollBar() const noexcept      { return rows.size() > getRowsThatFit(); }

    void setTopRow (int row);
    int getTopRow() const noexcept            { return topRow; }
    int getTopRequest() const noexcept        { return topRequest; }
    int getThumbY() const noexcept            { return thumbY; }
    bool isScrollRepeating() const            { return isTimerRunning(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

private:
    void paintRow (juce::Graphics& g, int row, int y);
    void paintScrollBar (juce::Graphics& g);
    void updateThumbY();
    void notifyListChanged (int notice, int value);

    juce::MemoryBlock library, staging;
    int filterOn = 0;
    int filterCategory = 0;
    juce::Array<int> rows;
    int selectedRow = -1;
    int selectedRecord = -1;
    juce::Array<int> categoryCounts;
    juce::Array<QelFileListener*> listeners;
    juce::CriticalSection listenerLock;

    FileChooserRunner* chooserRunner;
    std::unique_ptr<FileMan> files;

    // The look; the library page keeps these values.
    int rowHeight = 34;
    int rowWidth = 302;
    float numberFontHeight = 14.0f, nameFontHeight = 15.0f, categoryFontHeight = 12.0f;
    juce::Colour background { 0xff373535 };
    juce::Colour rowFill { 0xff3b3b43 }, numberColour { 0xffaaaaaa }, nameColour { 0xffcccccc }, categoryColour { 0xffbbbbbb };
    juce::Colour selectedFill { 0xff7b7f95 }, selectedNumberColour { 0xffeeeeee },
                 selectedNameColour { 0xffffffff }, selectedCategoryColour { 0xffffffff };
    juce::Colour rowOutline { 0xff000000 };
    int scrollBarWidth = 36;
    int thumbHeight = 43;
    juce::Image thumbImage;

    int width = 0, height = 0;
    int topRow = 0, topRequest = 0, thumbY = 0;
    int scrollDirection = 0;   // 1 up, 0 down, while an arrow area is held
    bool rowPressed = false, thumbDragged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelFile)
};
