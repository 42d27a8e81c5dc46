#include "editor/ClickGivesKeys.h"
#include "editor/KeyboardFocus.h"

using namespace juce;

ClickGivesKeys::ClickGivesKeys (Component& areaToWatch, std::function<Component*()> target)
    : area (areaToWatch), keysTarget (std::move (target))
{
    area.addMouseListener (this, true);
}

ClickGivesKeys::~ClickGivesKeys()
{
    area.removeMouseListener (this);
}

void ClickGivesKeys::mouseDown (const MouseEvent& e)
{
    // The press has been handled; a menu or dialog it opened keeps the keys.
    if (Component::getCurrentlyModalComponent() != nullptr)
        return;

    Component* target = nullptr;

    for (auto* c = e.eventComponent; c != nullptr && c != &area; c = c->getParentComponent())
    {
        if (c->getWantsKeyboardFocus() && c->getMouseClickGrabsKeyboardFocus())
        {
            target = c;
            break;
        }
    }

    if (target == nullptr && keysTarget)
        target = keysTarget();

    if (target != nullptr)
        KeyboardFocus::giveForPress (*target);
}
