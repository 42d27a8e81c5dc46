#pragma once

#include "library/PlugFileListener.h"
#include "synth/FileMan.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

class RavlexAudioProcessor;
class Bank_Program;

// The list of the host's 128 programs (the host preset bank) on the PRESET
// BANK page: one row per slot with its number, its name and its category name
// on a rounded bar. A press selects a row and tells the listeners (code 65; a
// right click then tells them again with 88 or 90); a double click on a row
// tells them too. The list never changes the bank by itself except through
// copyBankToHostBank and loadProgramBankFile, which the page calls.
//
// It scrolls in whole rows: a scroll position in rows, a thumb dragged by its
// lower edge, one row per wheel event or per press above or below the thumb
// (repeated every 200 ms while held), the first visible row kept within the
// last full page. The thumb always stands for the rows shown.
//
// Message thread only. The program-bank file dialog runs asynchronously; its
// answer never arrives after the list is deleted.
class Plugin_File : public juce::Component,
                    public juce::Timer
{
public:
    static constexpr int scrollRepeatMs = 200;

    explicit Plugin_File (RavlexAudioProcessor& processor);
    ~Plugin_File() override;

    //==============================================================================
    // Configuration (the page sets these once).

    // Takes the widths (their number becomes the column count), fills the 128
    // rows, clears the selection and the scroll state, and empties widths.
    void setColumnWidths (juce::Array<int>& widths);
    void setColumnCount (int count) noexcept          { columnCount = count; }
    void setRowHeight (int newHeight) noexcept        { rowHeight = juce::jmax (1, newHeight); }
    void setListWidth (int newWidth) noexcept         { listWidth = newWidth; }
    void setFontHeights (float number, float name, float category) noexcept;
    void setBackgroundColour (juce::Colour colour)    { background = colour; repaint(); }

    //==============================================================================
    // Rows, selection and scrolling.

    // Selects row 0..127 without telling the listeners and scrolls it into view.
    void showRow (int row);
    void setScrollPosition (int position);

    int getNumRows() const noexcept             { return rowCount; }
    int getSelectedRow() const noexcept         { return selectedRow; }
    int getSelectedSlot() const noexcept        { return selectedSlot; }
    int getClickedColumn() const noexcept       { return clickedColumn; }
    int getFirstVisibleRow() const noexcept     { return firstVisibleRow; }
    int getScrollPosition() const noexcept      { return scrollPosition; }
    int getThumbY() const noexcept              { return thumbY; }
    int getRowHeight() const noexcept           { return rowHeight; }
    int getListWidth() const noexcept           { return listWidth; }
    int getVisibleRows() const noexcept         { return height / rowHeight; }
    bool needsScrollBar() const noexcept        { return getVisibleRows() < rowCount; }
    bool isScrollRepeating() const              { return isTimerRunning(); }
    int getSlotOfRow (int row) const noexcept   { return entries[row]; }

    void addListener (PlugFileListener* listener);
    void removeListener (PlugFileListener* listener);

    //==============================================================================
    // Filling the host preset bank.

    // Slots 0 to count - 1 (at most 128) of the host preset bank become the
    // programs of the same slots of source. Neither the edit buffer nor the
    // host's current program changes.
    // Returns the number of slots replaced.
    int copyBankToHostBank (const Bank_Program& source, int count);

    // Asks for a program-bank file; when it holds n >= 1 program dumps, host
    // slots 0 to n - 1 (at most 128) take them. done gets the number of slots
    // replaced: 0 when the dialog was dismissed or the file held no dump.
    void loadProgramBankFile (std::function<void (int)> done);

    // Closes a file dialog of the list that is still open, without an answer.
    void closeFileDialogs();

    //==============================================================================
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
    void paintRows (juce::Graphics& g);
    void renderRow (juce::Graphics& g, int row);
    void paintScrollBar (juce::Graphics& g);
    void updateThumb();
    int lastFirstRow() const noexcept;
    void scrollToShow (int row);
    void notifyRowSelected (int code);

    RavlexAudioProcessor* processor;
    juce::Array<PlugFileListener*> listeners;
    juce::CriticalSection listenerLock;

    juce::Colour background { 0xff373535 };
    int rowHeight = 34;
    int rowCount = 128;
    int selectedRow = -1, clickedColumn = -1;
    int columnCount = 2;
    juce::Array<int> entries;   // the slot of each row
    int selectedSlot = -1;
    int firstVisibleRow = 0;
    int listWidth = 242;
    int scrollPosition = 0;
    int scrollDirection = 0;    // 1 up, 0 down, while an arrow area is held
    juce::Point<int> pressPosition;
    int thumbHeight = 43, scrollBarWidth = 36;
    int width = 0, height = 0;

    juce::Colour rowFill { 0xff3b3b43 }, selectedRowFill { 0xff7b7f95 }, rowOutline { 0xff000000 };
    juce::Colour numberColour { 0xffaaaaaa }, nameColour { 0xffcccccc }, categoryColour { 0xffbbbbbb };
    juce::Colour selectedNumberColour { 0xffeeeeee }, selectedNameColour { 0xffffffff },
                 selectedCategoryColour { 0xffffffff };

    float rowsPerPixel = 0.0f;
    int lastRequestedPosition = 0;
    int thumbY = 0;
    float numberFontHeight = 14.0f, nameFontHeight = 15.0f, categoryFontHeight = 12.0f;
    juce::Array<int> columnWidths;
    bool draggingRows = false, draggingThumb = false;
    juce::Image thumbImage;

    std::unique_ptr<FileMan> files;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Plugin_File)
};
