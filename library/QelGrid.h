#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiCntrState;

// Codes the grid leaves for its owner before its change message.
namespace BankGridCode
{
    constexpr int takeProgram      = 91;   // '[': the clicked row's program is taken
    constexpr int programCellMenu  = 90;   // 'Z': the program cell menu for it
    constexpr int categoryChooser  = 88;   // 'X': the category chooser for it
}

// The scrolling table of the synthesizer's programs on the bank page and in the
// write dialog. Each row is one program of banks A, B and C as the link state
// holds them: its cell label (A:001), its name and its category. The grid shows
// either the 128 programs of one bank (mode 0) or every program of the three
// banks with one category (mode 1). A click leaves a BankGridCode and the row's
// bank and program for the owner and sends a change message; the grid changes
// no program data itself (selectBank only selects a program on the synthesizer).
//
// The grid scrolls in whole rows and keeps one scroll state: the first visible
// row, the scroll position the thumb shows and the last position requested
// always agree, whatever moved them. Its own coordinates are unscaled pixels.
// Message thread only.
class QelGrid : public juce::Component,
                public juce::ChangeListener,
                public juce::ChangeBroadcaster
{
public:
    explicit QelGrid (MidiCntrState& state);
    ~QelGrid() override;

    //==============================================================================
    // Configuration (both owners: widths {50, 140, 100, 0}, 128 rows of 26,
    // font 15, column count 2, scroll-bar width 32).

    // Copies the widths, takes their count as the column count, clears the
    // selection and the scroll state, and empties the given array.
    void setColumnWidths (juce::Array<int>& widths);
    void setColumnCount (int count) noexcept           { columnCount = count; }
    void setRowCount (int count) noexcept              { rowCount = juce::jmax (0, count); }
    void setRowHeight (int pixels) noexcept            { rowHeight = juce::jmax (1, pixels); }
    void setFontHeight (int pixels) noexcept           { fontHeight = pixels; }
    void setScrollBarWidth (int pixels) noexcept        { scrollBarWidth = pixels; }

    // Row background, selected-row background, then the three column colours of
    // an unselected row and of the selected row.
    void setColours (juce::uint32 rowBackground, juce::uint32 selectedBackground,
                     juce::uint32 text1, juce::uint32 text2, juce::uint32 text3,
                     juce::uint32 selectedText1, juce::uint32 selectedText2, juce::uint32 selectedText3) noexcept;

    // The configuration both owners use.
    void configureForBanks();

    //==============================================================================
    // mode 0: the programs of bank `value`; mode 1: every program of category `value`.
    void setContent (int mode, int value);

    // Shows bank b and selects it on the synthesizer at the current program number.
    void selectBank (int bank);

    // Selects a row (-1 for none) and scrolls it into view.
    void showSelectedRow (int row);

    // Scrolls so that row is the first visible one, within the last full page; negative rows are ignored.
    void setFirstVisibleRow (int row);

    // Takes the row as a click would (code 91), telling the owner at once.
    void selectRow (int row);

    // Scrolls to a position in rows (the thumb's measure); the same request twice in a row is ignored.
    void setScrollPosition (int position);

    // The label of a row: bank letter, ":" and the program number from 1 in three digits.
    juce::String cellLabel (int row) const;

    //==============================================================================
    int getMode() const noexcept                  { return mode; }
    int getModeValue() const noexcept             { return modeValue; }
    int getSelectedRow() const noexcept           { return selectedRow; }
    int getSelectedBank() const noexcept          { return selectedBank; }
    int getSelectedProgram() const noexcept       { return selectedProgram; }
    int getCode() const noexcept                  { return code; }
    int getLastClickColumn() const noexcept       { return clickColumn; }
    int getRowCount() const noexcept              { return rowCount; }
    int getRowHeight() const noexcept             { return rowHeight; }
    int getColumnCount() const noexcept           { return columnCount; }
    int getScrollBarWidth() const noexcept        { return scrollBarWidth; }
    int getFirstVisibleRow() const noexcept       { return firstVisibleRow; }
    int getScrollPosition() const noexcept        { return scrollPosition; }
    int getLastRequestedPosition() const noexcept { return lastRequestedPosition; }
    int getVisibleRows() const noexcept           { return height / rowHeight; }
    int getProgramOfRow (int row) const noexcept  { return entryPrograms[row]; }
    int getBankOfRow (int row) const noexcept     { return entryBanks[row]; }

    // The thumb's top edge as it is drawn now.
    int getThumbY() const;

    //==============================================================================
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void paintRows (juce::Graphics& g);
    void paintScrollBar (juce::Graphics& g);
    void drawBackground (juce::Graphics& g);

    // The first visible row for a wish, kept within the last full page.
    int clampFirstVisibleRow (int row) const noexcept;

    // Moves the first visible row; the scroll position and the last request follow it.
    void moveFirstVisibleRow (int row);

    void takeRow (int row);

    MidiCntrState* state;
    int width = 0, height = 0;
    int selectedRow = -1, clickColumn = -1;
    int rowCount = 0, columnCount = 0;
    int selectedProgram = 0, selectedBank = 0, code = 0;
    juce::Array<int> entryPrograms, entryBanks;
    int mode = 0, modeValue = 0;
    int thumbHeight = 31, scrollBarWidth = 18;
    juce::Image gridBackgroundImage, gridThumbImage, stretchedBackground;
    juce::Colour rowBackgroundColour, selectedRowColour;
    juce::Colour textColours[3], selectedTextColours[3];
    int firstVisibleRow = 0, rowHeight = 26;
    float rowsPerPixel = 0.0f;
    int lastRequestedPosition = 0, scrollPosition = 0;
    int fontHeight = 15;
    juce::Array<int> columnWidths;
    bool draggingRows = false, draggingThumb = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelGrid)
};
