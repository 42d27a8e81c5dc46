// The pictures of the librarian window.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
PictureList libraryPictures()
{
    return {};
}
}
