/*
 * Draws the program display from its fields and turns presses into zones. Each set... function
 * stores its values, rebuilds numberText when the bank or program changes, and repaints. paint
 * multiplies every coordinate by scale. mouseDown uses the same scaled boundaries to pick a zone,
 * then broadcasts a change for the owner to read clickZone.
 */
#include "editor/LCD_Comp.h"
#include "editor/EditorImages.h"

using namespace juce;

LCD_Comp::LCD_Comp (MidiCntrState* stateToUse)
    : state (stateToUse),
      backgroundImage (EditorImages::lcdBackgroundImage()),
      glassImage (EditorImages::lcdGlassImage())
{
    setSize (180, 43);
}

LCD_Comp::~LCD_Comp() = default;

String LCD_Comp::makeNumberText (int bankNumber, int programNumber)
{
    // Bank 2 and program 6 give "C" and "7", padded to "C:007". paddedLeft only pads, so program
    // 1233 gives "C:1234" uncut.
    return String::charToString ((juce_wchar) ('A' + bankNumber)) + ":"
         + String (programNumber + 1).paddedLeft ('0', 3);
}

void LCD_Comp::setPosition (int x, int y, float newScale)
{
    // Sizes are truncated: scale 1.5 gives 270 x 64, since 43 x 1.5 = 64.5.
    setBounds (x, y, (int) (180.0f * newScale), (int) (43.0f * newScale));
    scale = newScale;
    repaint();
}

void LCD_Comp::setProgram (int newBank, int newProgram, int newCategory, const String& newName, const String& newCategoryName)
{
    bank = newBank;
    program = newProgram;
    category = newCategory;
    name = newName;
    categoryName = newCategoryName;
    numberText = makeNumberText (bank, program);
    repaint();
}

void LCD_Comp::setProgramNumber (int newBank, int newProgram)
{
    bank = newBank;
    program = newProgram;
    numberText = makeNumberText (bank, program);
    repaint();
}

void LCD_Comp::setCategory (int newCategory, const String& newCategoryName)
{
    category = newCategory;
    categoryName = newCategoryName;
    repaint();
}

void LCD_Comp::setName (const String& newName)
{
    name = newName;
    repaint();
}

void LCD_Comp::resized() {}

void LCD_Comp::mouseDown (const MouseEvent& e)
{
    // The name line wins anywhere below y 22; above it, x past 62 is the category, where paint
    // draws categoryName. At scale 2, a press at (130, 30) has 30 <= 44 and 130 > 124, so it
    // selects the category.
    if (e.position.y > 22.0f * scale)
        clickZone = LcdClickZone::nameLine;
    else if (e.position.x > 62.0f * scale)
        clickZone = LcdClickZone::category;
    else
        clickZone = LcdClickZone::programNumber;

    sendChangeMessage();
}

void LCD_Comp::paint (Graphics& g)
{
    const float s = scale;
    const auto px = [s] (float v) { return (int) (v * s); };

    g.fillAll (Colour (0xffffffff));

    g.setOpacity (1.0f);
    // A 164-pixel-wide area of the background is stretched over the full 180-unit width.
    g.drawImage (backgroundImage, 0, 0, px (180), px (43), 0, 0, 164, 43);

    g.setColour (Colour (0xff202020));
    g.setFont (Font ("Arial", 13.0f * s, Font::plain));
    g.drawText (numberText, px (10), px (5), px (104), px (14), Justification::left, true);
    g.drawText (categoryName, px (62), px (5), px (108), px (13), Justification::left, true);

    g.setColour (Colour (0xff101010));
    g.setFont (Font ("Arial", 18.0f * s, Font::bold));
    g.drawText (name, px (10), px (22), px (170), px (12), Justification::left, true);

    // The glass overlay goes on last, at half opacity (128/255), over the text.
    g.setOpacity (128.0f / 255.0f);
    g.drawImage (glassImage, 0, 0, px (180), px (43), 0, 0, glassImage.getWidth(), glassImage.getHeight());
}
