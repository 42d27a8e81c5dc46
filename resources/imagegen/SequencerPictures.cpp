// The pictures of the sequencer page.

#include "Pictures.h"

using namespace juce;

namespace pictures
{
PictureList sequencerPictures()
{
    return {};
}
}
