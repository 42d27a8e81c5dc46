// The pictures of the bank page and the write dialog.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
PictureList bankPictures()
{
    return {};
}
}
