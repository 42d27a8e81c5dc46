/*
 * Builds and runs the librarian window's content: two tabs switch between the preset-bank page and
 * the library page, and each page is created the first time it is shown and then kept. Showing one
 * page hides the other and moves it off-screen, so resized only lays out the visible page. A click
 * with the id LibButtonId::done goes to the close button's listeners as a hide request. The window
 * is dragged by a press in the top strip or on the keyboard strip: the press point is stored, and
 * each drag moves the owner window by the travel since the press.
 */
#include "library/Lib_Manager_Comp.h"
#include "library/Lib_Manager_Win.h"
#include "library/LibraryCodes.h"
#include "library/LibraryImages.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

namespace
{
    // A press above this y starts a window drag, and mouseMove shows the hand cursor there.
    constexpr int titleStripHeight = 20;
    // A hidden page is moved here, far outside the content, so that it gives up its old area.
    const Rectangle<int> parkedPage (-1000, -1000, 20, 20);
}

Lib_Manager_Comp::Lib_Manager_Comp (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    // paint fills the whole area, so nothing behind needs drawing.
    setOpaque (true);

    const auto hand = LibraryImages::dragHandImage();
    // If the embedded picture could not be decoded, the image is invalid and JUCE's pointing hand
    // is used instead; (8, 8) is the centre of the 16 x 16 picture.
    dragCursor = hand.isValid() ? MouseCursor (hand, 8, 8) : MouseCursor (MouseCursor::PointingHandCursor);

    presetBankTab = std::make_unique<LibBut> ("PRESET BANK", LibButtonId::presetBankTab, 12.0f);
    libraryTab = std::make_unique<LibBut> ("LIBRARY", LibButtonId::libraryTab, 12.0f);

    // Both tabs report to this component, which switches pages in libButClicked.
    for (auto* tab : { presetBankTab.get(), libraryTab.get() })
    {
        tab->addListener (this);
        addAndMakeVisible (tab);
    }

    windowButtons = std::make_unique<WinMovCan>();
    addAndMakeVisible (*windowButtons);

    // The size is set before the first page is shown, so that page is laid out over the full area.
    setSize (500, 620);

    // The PRESET BANK page shows first.
    presetBankTab->notifyClicked();

    // Digits are swallowed here: they post nothing for the editor.
    keyPlayer = std::make_unique<KeyPlayClass> (processor->getState(), KeyPlayClass::digitsSwallowed);
    // This listener receives the strip's presses and drags, so the keyboard strip also moves the
    // window.
    keyPlayer->addListener (this);
    // The alpha of zero makes the strip's background transparent, so the dark title strip drawn by
    // paint shows through.
    keyPlayer->backgroundColour = Colour (0x000a0a0a);
    keyPlayer->textColour = Colour (0xffffffff);
    keyPlayer->setMouseCursor (dragCursor);
    // This sits inside the title strip (y 4, 20 high), so the strip is both the keyboard and a
    // drag handle.
    keyPlayer->setBounds (100, 4, 200, 20);
    addAndMakeVisible (*keyPlayer);

    hintLabel = std::make_unique<Label>();
    hintLabel->setFont (Font (15.0f));
    hintLabel->setJustificationType (Justification::centredLeft);
    hintLabel->setColour (Label::textColourId, Colour (0xffcebdbd));
    hintLabel->setEditable (false, false, false);
    hintLabel->setSize (400, 24);
    addAndMakeVisible (*hintLabel);

    // The shield is added hidden; whoever holds it shows it.
    addChildComponent (inputShield);

    // The first page was laid out before the hint label existed, so the layout runs again now that
    // everything is there.
    resized();
}

Lib_Manager_Comp::~Lib_Manager_Comp()
{
    // The pages first: what they still have open closes while the rest is here.
    libraryPage.reset();
    presetBankPage.reset();
    // The remaining children go after the pages, in the reverse order of their use.
    hintLabel.reset();
    keyPlayer.reset();
    windowButtons.reset();
    libraryTab.reset();
    presetBankTab.reset();
}

void Lib_Manager_Comp::setWindow (Lib_Manager_Win* window)
{
    ownerWindow = window;
    // The title is applied at once, so the native window's name matches the strip from the start.
    updateWindowTitle();
}

void Lib_Manager_Comp::updateWindowTitle()
{
    // This is null while the constructor shows the first page; setWindow applies the title later.
    if (ownerWindow != nullptr)
        ownerWindow->setName (getWindowTitle());
}

//==============================================================================
void Lib_Manager_Comp::showPresetBankPage()
{
    // Parking the library page leaves the preset-bank page as the only visible page, which is the
    // one visiblePage returns.
    if (libraryPage != nullptr)
    {
        libraryPage->setBounds (parkedPage);
        libraryPage->setVisible (false);
    }

    pageTitle = "PRESET BANK";
    updateWindowTitle();

    // The page is built once; listening to its DONE lets this component hear that button too.
    if (presetBankPage == nullptr)
    {
        presetBankPage = std::make_unique<Plugin_Bank> (*processor);
        addAndMakeVisible (*presetBankPage);
        presetBankPage->getButton (Plugin_Bank::doneButton).addListener (this);
    }

    // Each time the page is shown, its list scrolls to the host's current program.
    presetBankPage->getPresetList().showRow (processor->getState().readPluginProgramIndex());

    presetBankPage->setVisible (true);
    // resized places the newly visible page at (0, 50).
    resized();
    repaint();
}

void Lib_Manager_Comp::showLibraryPage()
{
    if (presetBankPage != nullptr)
    {
        presetBankPage->setBounds (parkedPage);
        presetBankPage->setVisible (false);
    }

    pageTitle = "LIBRARY";
    updateWindowTitle();

    // The default library is read only when the page is first built; later showings keep what the
    // page holds.
    if (libraryPage == nullptr)
    {
        libraryPage = std::make_unique<LibClass> (*processor);
        addAndMakeVisible (*libraryPage);
        libraryPage->getButton (LibClass::doneButton).addListener (this);
        libraryPage->loadDefaultLibrary();
    }

    libraryPage->setVisible (true);
    resized();
    repaint();
}

// Each show method hides the other page, so at most one check matches; the result is null before
// any page has been shown.
Component* Lib_Manager_Comp::visiblePage() const noexcept
{
    if (libraryPage != nullptr && libraryPage->isVisible())
        return libraryPage.get();

    if (presetBankPage != nullptr && presetBankPage->isVisible())
        return presetBankPage.get();

    return nullptr;
}

//==============================================================================
void Lib_Manager_Comp::libButClicked (LibBut*, int id)
{
    if (id == LibButtonId::presetBankTab)
    {
        showPresetBankPage();
    }
    else if (id == LibButtonId::libraryTab)
    {
        showLibraryPage();
    }
    else if (id == LibButtonId::done)
    {
        // As the close button does: the main component hides the window.
        windowButtons->notifyListeners (WindowButtonCode::hide);
    }
}

void Lib_Manager_Comp::libButEntered (LibBut* button, int)
{
    // The hint follows the button under the mouse and is cleared on exit.
    if (button != nullptr)
        hintLabel->setText (button->getHint(), dontSendNotification);
}

void Lib_Manager_Comp::libButExited (LibBut*, int)
{
    hintLabel->setText ({}, dontSendNotification);
}

//==============================================================================
void Lib_Manager_Comp::dragWindowTo (int x, int y)
{
    if (ownerWindow == nullptr)
        return;

    // The window moves by the travel since the press. For example, a press at (50, 10) and a drag
    // to (60, 12) move it by (10, 2). The content moves with the window, so the pointer stays at
    // the same local point.
    ownerWindow->setTopLeftPosition (ownerWindow->getPosition() + Point<int> (x - pressX, y - pressY));
}

// Key events need nothing from the window.
void Lib_Manager_Comp::keyPlayEvent() {}

void Lib_Manager_Comp::keyPlayMouseDown (int x, int y)
{
    pressX = x;
    pressY = y;
    // keyPlayMouseDrag drags whatever the value of dragging, so this flag matters only to
    // mouseDrag.
    dragging = true;
}

void Lib_Manager_Comp::keyPlayMouseDrag (int x, int y)
{
    dragWindowTo (x, y);
}

// Nothing is reset here; the next mouseDown sets dragging anew.
void Lib_Manager_Comp::keyPlayMouseUp (int, int) {}

void Lib_Manager_Comp::mouseMove (const MouseEvent& e)
{
    setMouseCursor (e.y < titleStripHeight ? dragCursor : MouseCursor (MouseCursor::NormalCursor));
}

void Lib_Manager_Comp::mouseDown (const MouseEvent& e)
{
    // A press below the strip clears dragging, so drags over the pages leave the window still.
    dragging = e.y < titleStripHeight;
    pressX = e.x;
    pressY = e.y;
}

void Lib_Manager_Comp::mouseDrag (const MouseEvent& e)
{
    if (dragging)
        dragWindowTo (e.x, e.y);
}

//==============================================================================
void Lib_Manager_Comp::paint (Graphics& g)
{
    const int w = getWidth();

    g.fillAll (Colour (0xff373535));
    g.setColour (Colour (0xff0a0a0a));
    // The dark strip runs from y 4 to y 24.
    g.fillRect (0, 4, w, 20);

    g.setColour (Colour (0xffede9e9));
    g.setFont (Font (15.0f));
    g.drawText (getWindowTitle(), Rectangle<int> (0, 4, w, 20), Justification::centred, true);
}

void Lib_Manager_Comp::resized()
{
    const int w = getWidth(), h = getHeight();

    if (windowButtons != nullptr)
        windowButtons->setBounds (w - 20, 6, 18, 22);

    if (auto* page = visiblePage())
        page->setBounds (0, 50, w, h - 92);

    // These null checks are needed because the constructor lays out the page before every child
    // exists.
    if (presetBankTab != nullptr)
        presetBankTab->setBounds (20, 22, 100, 34);

    if (libraryTab != nullptr)
        libraryTab->setBounds (130, 22, 100, 34);

    if (hintLabel != nullptr)
        hintLabel->setBounds (w - 400, h - 30, 400, 24);
}

void Lib_Manager_Comp::focusOfChildComponentChanged (FocusChangeType)
{
    // Every focus change among the children is passed to the input shield.
    inputShield.keysEntered();
}
