/*
 * Loads the three pictures at construction and, given a positive time, starts the one-shot
 * auto-close timer. The tick and any click only send a change message, so closing is left to the
 * listener, which calls close() to stop the timer and release the keyboard.
 */
#include "editor/AboutPanel.h"
#include "editor/EditorImages.h"

using namespace juce;

AboutPanel::AboutPanel (int autoCloseMs)
    : aboutBackgroundImage (EditorImages::aboutBackgroundImage()),
      aboutLogoImage (EditorImages::aboutLogoImage()),
      aboutSynthImage (EditorImages::aboutSynthImage())
{
    if (autoCloseMs > 0)
        startAutoClose (autoCloseMs);
}

AboutPanel::~AboutPanel()
{
    stopTimer();
}

String AboutPanel::versionText()
{
    return String ("Version: ") + "3.0.0" + " - Dec 18, 2023";
}

void AboutPanel::startAutoClose (int ms)
{
    autoClose = true;
    // JUCE stops rather than starts a timer given 0 or less, so the interval is clamped to 1 ms:
    // startAutoClose (0) still sends its message after one tick.
    startTimer (jmax (1, ms));
}

void AboutPanel::timerCallback()
{
    // The flag is cleared and the timer stopped so the message goes once, and a later close()
    // finds nothing to stop.
    autoClose = false;
    stopTimer();
    sendChangeMessage();
}

void AboutPanel::mouseDown (const MouseEvent&)
{
    sendChangeMessage();
}

void AboutPanel::show()
{
    setVisible (true);
    keyboard.hold();
}

void AboutPanel::close()
{
    if (autoClose)
    {
        stopTimer();
        autoClose = false;
    }

    keyboard.release();
    setVisible (false);
}

void AboutPanel::paint (Graphics& g)
{
    // Everything is drawn relative to panelArea: the version text lands at (344 + 36, 100 + 130) =
    // (380, 230).
    const int x = panelArea.getX(), y = panelArea.getY();

    g.fillAll (Colour (0x55000000));

    g.setColour (Colour (0xff000000));
    g.drawImage (aboutBackgroundImage, x, y, 460, 260, 0, 0, 460, 260);

    g.setColour (Colour (0xff000000));
    g.setFont (Font ("Arial", 15.0f, Font::plain));
    g.drawText (versionText(), x + 36, y + 130, 200, 30, Justification::centredLeft, true);

    g.drawImage (aboutLogoImage, x + 34, y + 300, 389, 162, 0, 0, 389, 162);

    g.setColour (Colour (0xff222558));
    g.setFont (Font ("Arial", 20.5f, Font::bold | Font::italic));
    g.drawText ("For Mopho Desktops", x + 36, y + 100, 240, 30, Justification::centredLeft, true);
}
