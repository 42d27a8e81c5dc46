// The pictures of the keyboard drawer.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
PictureList keyboardPictures()
{
    return {};
}
}
