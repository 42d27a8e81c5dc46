#include "pages/SeqPanel.h"
#include "synth/RavlexAudioProcessor.h"

using namespace juce;

SeqPanel::SeqPanel (RavlexAudioProcessor& processorToUse)
    : processor (&processorToUse)
{
    ignoreUnused (processor);

    programButton = std::make_unique<QelBut> ("PROGRAM", EditorButtonId::program, QelButStyle::painted);
    programButton->setVisible (true);
    addAndMakeVisible (*programButton);
    programButton->setup (0, 0, 0, 0, false);

    for (int k = 0; k < 4; ++k)
        tracks.add (new SeqClass (*processor, k));

    setSize (1148, 684);
}

SeqPanel::~SeqPanel()
{
    tracks.clear();
    programButton.reset();
}

void SeqPanel::setScale (float s)
{
    scale = s;

    programButton->setFontHeight (13.0f * s);
    programButton->setBounds ((int) (910.0f * s), (int) (20.0f * s), (int) (96.0f * s), (int) (24.0f * s));
}

void SeqPanel::showAllTracks()
{
    singleTrack = false;
    setScale (scale);
}

void SeqPanel::refreshFromEditBuffer() {}

void SeqPanel::showSingleTrack (int)
{
    singleTrack = true;
    setScale (scale);
}

void SeqPanel::setControlValue (QelCont* control, int value)
{
    if (control != nullptr)
        control->setDisplayedValue (value, {});
}
