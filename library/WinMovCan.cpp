#include "library/WinMovCan.h"

using namespace juce;

WinMovCan::WinMovCan()
{
    setSize (17, 30);
}

WinMovCan::~WinMovCan() = default;

void WinMovCan::addListener (winToolListener* listener)
{
    const ScopedLock sl (listenerLock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}
