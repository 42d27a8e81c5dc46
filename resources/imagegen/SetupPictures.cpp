// The pictures of the MIDI setup and global settings pages.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
PictureList setupPictures()
{
    return {};
}
}
