/*
 * Builds the bank page's buttons, switch and grid, places them for the editor's size, and turns
 * their clicks into grid changes or commands for the main component. Bank and category buttons act
 * on the grid directly; FILE, MIDI, PRESETS, the switch and the grid's cell menu leave a
 * BankPageCommand in pendingCommand and send a change message. Grid changes arrive through
 * changeListenerCallback and are handled from the grid's code, selected bank and selected program.
 */
#include "library/BankComp.h"
#include "editor/PageDesign.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

BankComp::BankComp (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    // Buttons start hidden and layoutPage shows them once placed; their ids do not tell them
    // apart, since the listener compares pointers.
    addBarButton (bankAButton, "BANK A", 0);
    addBarButton (bankBButton, "BANK B", 1);
    addBarButton (bankCButton, "BANK C", 2);
    addBarButton (fileButton, "FILE", 6);
    addBarButton (midiButton, "MIDI", 6);
    addBarButton (presetsButton, "PRESETS", 6);
    addBarButton (okButton, "OK", 0);

    useLoadedDataSwitch = std::make_unique<SwitchLED> ("Use Loaded Data", 10.0f);
    useLoadedDataSwitch->addChangeListener (this);
    addAndMakeVisible (*useLoadedDataSwitch);

    grid = std::make_unique<QelGrid> (processor->getState());
    grid->addChangeListener (this);
    grid->configureForBanks();
    grid->setContent (0, 0);
    addAndMakeVisible (*grid);

    for (int i = 0; i < numCategoryButtons; ++i)
    {
        const auto caption = i == 0 ? String ("-----") : ParDes::categoryName (i);
        auto& button = addBarButton (categoryButtons[(size_t) i], caption, 0);
        // Only the first 26 are shown; as layoutPage sets their bounds without touching
        // visibility, the last two stay hidden.
        button.setVisible (i < 26);
    }
}

BankComp::~BankComp()
{
    // Category buttons and the grid are released before the switch and the bar buttons.
    for (auto& button : categoryButtons)
        button.reset();

    grid.reset();
    useLoadedDataSwitch.reset();
    okButton.reset();
    presetsButton.reset();
    midiButton.reset();
    fileButton.reset();
    bankCButton.reset();
    bankBButton.reset();
    bankAButton.reset();
}

QelBut& BankComp::addBarButton (std::unique_ptr<QelBut>& button, const String& text, int id)
{
    button = std::make_unique<QelBut> (text, id, QelButStyle::barButton);
    button->setup (0, 0, 70, 18, true);
    button->addChangeListener (this);
    addChildComponent (*button);
    return *button;
}

QelBut* BankComp::getBankButton (int bank) const noexcept
{
    switch (bank)
    {
        case 0:  return bankAButton.get();
        case 1:  return bankBButton.get();
        case 2:  return bankCButton.get();
        // Any bank outside 0 to 2 gives null.
        default: return nullptr;
    }
}

QelBut* BankComp::getCategoryButton (int category) const noexcept
{
    return isPositiveAndBelow (category, numCategoryButtons) ? categoryButtons[(size_t) category].get() : nullptr;
}

//==============================================================================
void BankComp::layoutPage (int width, int height)
{
    // The editor's scale, as the main component computes it from the same width.
    const float s = PageDesign::scaleFor (width);
    // If s is 1: margin 13, panel top 165, first row f at 205; at width 870 the grid's left e is
    // 160, and at height 700 g is (475 / 26) * 26 = 468, whole rows of 26 pixels.
    const int m = (int) (13.0f * s);
    const int t = (int) (165.0f * s);
    const int f = t + 40;
    const int e = (width - 550) / 2;
    const int g = ((height - t - 60) / 26) * 26;

    // The panel keeps the margin at each side and ends 6 pixels above the bottom.
    panel = { m, t, width - 2 * m, height - t - 6 };

    const auto place = [] (QelBut& button, int x, int y)
    {
        button.setBounds (x, y, 70, 18);
        button.setVisible (true);
    };

    // Bank buttons stand in a column 100 pixels left of the grid, 36 apart; FILE, MIDI and PRESETS
    // stand one row above it at a pitch of 78.
    place (*bankAButton, e - 100, f);
    place (*bankBButton, e - 100, f + 36);
    place (*bankCButton, e - 100, f + 72);
    place (*fileButton, e, f - 36);
    place (*midiButton, e + 78, f - 36);
    place (*presetsButton, e + 156, f - 36);

    useLoadedDataSwitch->setTopLeftPosition (e + 244, f - 30);

    for (int i = 0; i < numCategoryButtons; ++i)
    {
        // Four per row, 36 apart: the 28 buttons take 7 rows, from x e + 380 to e + 684.
        const int r = i / 4, c = i % 4;
        categoryButtons[(size_t) i]->setBounds (e + 380 + 78 * c, f + 36 * r, 70, 18);
    }

    // OK sits under the fourth category column, its bottom level with the grid's.
    place (*okButton, categoryButtons[3]->getX(), f + g - 18);
    grid->setBounds (e, f, 350, g);

    // The page sits below the top bar, so panel and buttons are in its own coordinates.
    setBounds (0, PageDesign::topBarHeight, width, height);
    repaint();
}

void BankComp::paint (Graphics& g)
{
    {
        // The editor behind is dimmed; inside the panel its fill covers everything anyway.
        Graphics::ScopedSaveState saved (g);
        // Only 10 pixels inside the edge are kept out, so the dimming reaches under the rounded
        // corners the fill leaves open.
        g.excludeClipRegion (panel.reduced (10));
        g.fillAll (Colour (0x55000000));
    }

    const auto area = panel.toFloat();
    g.setColour (Colour (0xff212326));
    g.fillRoundedRectangle (area, 10.0f);
    g.setColour (Colour (0xffe4e4e4));
    g.drawRoundedRectangle (area, 10.0f, 2.0f);
}

bool BankComp::keyPressed (const KeyPress&)
{
    // No key is used here; each goes on to the parents.
    return false;
}

void BankComp::resized() {}

//==============================================================================
void BankComp::qelbutStateChanged (QelBut* button)
{
    if (button == nullptr)
        return;

    if (button == fileButton.get())
    {
        pendingCommand = BankPageCommand::bankFileMenu;
        sendChangeMessage();
        return;
    }

    if (button == midiButton.get())
    {
        pendingCommand = BankPageCommand::midiMenu;
        sendChangeMessage();
        return;
    }

    if (button == presetsButton.get())
    {
        pendingCommand = BankPageCommand::bankMenu;
        // PRESETS is delivered at once, so the main component has acted before this returns; FILE
        // and MIDI arrive later from the message loop.
        sendSynchronousChangeMessage();
        return;
    }

    for (int bank = 0; bank < 3; ++bank)
    {
        if (button == getBankButton (bank))
        {
            grid->selectBank (bank);
            return;
        }
    }

    for (int i = 0; i < numCategoryButtons; ++i)
    {
        if (button == categoryButtons[(size_t) i].get())
        {
            // Content 1 lists every program of the three banks with category i.
            grid->setContent (1, i);
            return;
        }
    }

    // "OK" is the main component's.
}

void BankComp::changeListenerCallback (ChangeBroadcaster* source)
{
    if (source == grid.get())
    {
        handleGridCode();
    }
    else if (source == useLoadedDataSwitch.get())
    {
        pendingCommand = BankPageCommand::toggleUseLoadedData;
        sendChangeMessage();
    }
}

void BankComp::handleGridCode()
{
    auto& state = processor->getState();
    const int code = grid->getCode();
    const int program = grid->getSelectedProgram();
    const int bank = grid->getSelectedBank();

    switch (code)
    {
        case BankGridCode::categoryChooser:
        {
            // The menu answers later, when this page may already be gone.
            SafePointer<BankComp> safeThis (this);

            state.parDes.showCategoryMenu ([safeThis, bank, program] (int category)
            {
                // Categories outside 0 to 25 change nothing.
                if (safeThis == nullptr || ! isPositiveAndBelow (category, 26))
                    return;

                if (auto* target = safeThis->processor->getState().getSynthBank (bank))
                    target->setCategory (program, category);

                safeThis->grid->repaint();
            });
            break;
        }

        case BankGridCode::takeProgram:
            // With the switch off, the state selects the program in that bank; with it on, the
            // bank's program becomes the host preset bank's current one and the state is told the
            // edit buffer was replaced.
            if (! processor->useLoadedData.load())
            {
                state.selectBankProgram (bank, program, true, true);
            }
            else if (auto* source = state.getSynthBank (bank))
            {
                processor->getHostPresetBank().setCurrent (source->getProgram (program));
                state.postMessage (MidiStateCode::editBufferReplaced, 0, 0, 0);
            }
            break;

        case BankGridCode::programCellMenu:
            pendingCommand = BankPageCommand::programCellMenu;
            sendChangeMessage();
            break;

        default:
            break;
    }
}
