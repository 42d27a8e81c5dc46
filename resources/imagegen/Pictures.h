#pragma once

// What the picture generator's drawing files share: the product's colours, the
// font, and the description of one picture. Each group of pictures (the editor
// shell, the editor page, the sequencer, the keyboard drawer, the bank page,
// the MIDI setup and global pages, the librarian) lives in a file of its own
// and hands its list to make_images.cpp.

#include <juce_graphics/juce_graphics.h>
#include <functional>
#include <vector>

namespace pictures
{
    // The product's colours.
    const juce::Colour barOrange (0xffd69000);
    const juce::Colour deepOrange (0xffc87003);
    const juce::Colour navy (0xff222558);
    const juce::Colour navyDark (0xff15173a);
    const juce::Colour ink (0xff101010);

    inline juce::Font sansFont (float height, int style = juce::Font::plain)
    {
        return juce::Font ("Liberation Sans", height, style);
    }

    // One PNG file: its name, its size in pixels and the code that draws it
    // on a transparent image of that size.
    struct Picture
    {
        const char* fileName;
        int width, height;
        std::function<void (juce::Graphics&)> draw;
    };

    using PictureList = std::vector<Picture>;

    // The groups, each defined in its own file.
    PictureList shellPictures();        // ShellPictures.cpp
    PictureList editorPagePictures();   // EditorPagePictures.cpp
    PictureList sequencerPictures();    // SequencerPictures.cpp
    PictureList keyboardPictures();     // KeyboardPictures.cpp
    PictureList bankPictures();         // BankPictures.cpp
    PictureList setupPictures();        // SetupPictures.cpp
    PictureList libraryPictures();      // LibraryPictures.cpp
}
