// The pictures of the editor page.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
PictureList editorPagePictures()
{
    return {};
}
}
