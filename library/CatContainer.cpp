/*
 * Builds the category filter: one KvBut and one counter label for each index, with this container
 * listening to every button. A button press comes back through changeListenerCallback and goes out
 * to the registered CatListeners as that button's index. resized places nothing, so the owner must
 * call layoutButtons after setting the bounds.
 */
#include "library/CatContainer.h"
#include "synth/ParDes.h"

using namespace juce;

CatContainer::CatContainer()
{
    for (int i = 0; i < numButtons; ++i)
    {
        auto* button = buttons.add (new KvBut (captionFor (i), i));
        addAndMakeVisible (button);
        button->addChangeListener (this);

        auto* counter = counters.add (new SimpleLabel (12.0f, background, 0, Justification::centred));
        counter->setSize (100, 18);
        addAndMakeVisible (counter);
    }

    setBufferedToImage (true);
}

CatContainer::~CatContainer()
{
    // Member arrays are destroyed after this body, so each button drops its pointer to this
    // container first.
    for (auto* button : buttons)
        button->removeChangeListener (this);
}

String CatContainer::captionFor (int index)
{
    if (index == 0)
        return "-----";

    if (index == listAll)
        return "LIST ALL";

    return ParDes::categoryName (index).toUpperCase();
}

void CatContainer::layoutButtons()
{
    for (int i = 0; i < numButtons; ++i)
    {
        // Example: index 5 goes to (110, 46) and index 25 to (110, 276). LIST ALL is set apart at
        // (330, 276), to the right of the last row.
        const auto position = i == listAll ? Point<int> (330, 276)
                                           : Point<int> (110 * (i % 4), 46 * (i / 4));

        buttons[i]->setBounds (position.x, position.y, 100, 18);
        counters[i]->setBounds (position.x, position.y + 18, 100, 18);
    }
}

void CatContainer::addListener (CatListener* listener)
{
    const ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void CatContainer::changeListenerCallback (ChangeBroadcaster* source)
{
    for (int k = 0; k < buttons.size(); ++k)
    {
        if (buttons[k] != source)
            continue;

        // Only the first button that matches the sender is reported. Listeners are called from the
        // last added back to the first.
        for (int i = listeners.size(); --i >= 0;)
            if (auto* listener = listeners[i])
                listener->categoryChosen (k);

        return;
    }
}

void CatContainer::paint (Graphics& g)
{
    g.fillAll (background);
}

bool CatContainer::keyPressed (const KeyPress&)
{
    // Keys are never consumed, so they pass on to the parent.
    return false;
}

void CatContainer::resized() {}
