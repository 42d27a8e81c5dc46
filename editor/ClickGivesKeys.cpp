#include "editor/ClickGivesKeys.h"
#include "editor/InputShield.h"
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
    // The press has been handled; a menu it opened (JUCE's menus are modal)
    // keeps the keys. One on the input shield brought a dialog to the front,
    // which keeps them too.
    if (Component::getCurrentlyModalComponent() != nullptr || dynamic_cast<InputShield*> (e.eventComponent) != nullptr)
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
