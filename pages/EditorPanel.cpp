#include "pages/EditorPanel.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

EditorPanel::EditorPanel (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    sequencerButton = std::make_unique<QelBut> ("SEQUENCER", EditorButtonId::sequencer, QelButStyle::painted);
    sequencerButton->setVisible (true);
    addAndMakeVisible (*sequencerButton);
    sequencerButton->setup (910, 20, 96, 24, true);

    lcd = std::make_unique<LCD_Comp> (&processor->getState());
    addAndMakeVisible (*lcd);
    lcd->setTopLeftPosition (674, 90);

    setSize (1148, 700);
}

EditorPanel::~EditorPanel()
{
    lcd.reset();
    sequencerButton.reset();
}

void EditorPanel::setScale (float s)
{
    scale = s;

    sequencerButton->setFontHeight (12.0f * s);
    sequencerButton->setBounds ((int) (910.0f * s), (int) (20.0f * s), (int) (96.0f * s), (int) (24.0f * s));

    lcd->setPosition ((int) (674.0f * s), (int) (90.0f * s), s);
}

void EditorPanel::refreshFromEditBuffer() {}

void EditorPanel::setControlValue (QelCont* control, int value)
{
    if (control != nullptr)
        control->setDisplayedValue (value, {});
}

void EditorPanel::setControlsShowing (bool) {}
