/*
 * Builds the rename box: a 180 by 24 one-line field holding the given name, with Cancel below at
 * the left and OK below at the right, on a dark fill; resizing lays out nothing, since every child
 * has a fixed place.
 */
#include "editor/RenameCnt.h"

using namespace juce;

RenameCnt::RenameCnt (int x, int y, const String& name)
{
    addAndMakeVisible (okButton);
    okButton.setup (130, 26, 50, 18, true);

    addAndMakeVisible (cancelButton);
    cancelButton.setup (0, 26, 50, 18, true);

    addAndMakeVisible (textEditor);
    textEditor.setMultiLine (false);
    textEditor.setReturnKeyStartsNewLine (false);
    textEditor.setReadOnly (false);
    textEditor.setScrollbarsShown (false);
    textEditor.setCaretVisible (true);
    textEditor.setPopupMenuEnabled (true);
    textEditor.setColour (TextEditor::highlightColourId, Colour (0x40ffffff));
    textEditor.setFont (Font ("Arial", 14.0f, Font::plain));
    textEditor.setBounds (0, 0, 180, 24);
    textEditor.setText (name, false);
    // Focus selects the whole name, so typing replaces it instead of adding to it.
    textEditor.setSelectAllWhenFocused (true);
    // Typing stops at 16 characters.
    textEditor.setInputRestrictions (16);

    // x and y place the box in the owner's coordinates; its size is fixed.
    setBounds (x, y, 180, 43);
}

RenameCnt::~RenameCnt() = default;

void RenameCnt::resized() {}

void RenameCnt::paint (Graphics& g)
{
    g.fillAll (Colour (0xff221414));
}
