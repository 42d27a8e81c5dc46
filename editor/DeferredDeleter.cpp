/*
 * Holds handed-over components in an owned list and deletes them together on a later message-loop
 * turn, or at once through deleteAllNow or the destructor.
 */
#include "editor/DeferredDeleter.h"

using namespace juce;

DeferredDeleter::~DeferredDeleter()
{
    cancelPendingUpdate();
    deleteAllNow();
}

void DeferredDeleter::deleteSoon (std::unique_ptr<Component> component)
{
    if (component == nullptr)
        return;

    component->setVisible (false);

    if (auto* parent = component->getParentComponent())
        parent->removeChildComponent (component.get());

    pending.add (component.release());
    triggerAsyncUpdate();
}

void DeferredDeleter::deleteAllNow()
{
    // A destructor that hands over more components lands in the fresh list.
    OwnedArray<Component> doomed;
    // Swapping empties pending before any deletion, so the loop never walks a list that is
    // growing.
    doomed.swapWith (pending);
    doomed.clear (true);
}

void DeferredDeleter::handleAsyncUpdate()
{
    deleteAllNow();
}
