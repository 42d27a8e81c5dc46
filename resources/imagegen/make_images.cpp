// Draws every picture of the plug-in with juce::Graphics and writes them as PNG
// files: vantorel_make_images <output folder>. The drawing is fixed (no
// randomness, no clock), so the same fonts give the same files. The pictures
// come in groups, one file each (see Pictures.h).

#include "Pictures.h"
#include <cstdio>

using namespace juce;

namespace
{
    Image makeImage (int w, int h, const std::function<void (Graphics&)>& draw)
    {
        Image image (Image::ARGB, w, h, true);
        Graphics g (image);
        draw (g);
        return image;
    }

    bool writePng (const Image& image, const File& file)
    {
        file.deleteFile();
        FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: vantorel_make_images <output folder>\n");
        return 2;
    }

    const File folder = File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    if (! folder.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }

    if (! Font::findAllTypefaceNames().contains ("Liberation Sans"))
    {
        std::fprintf (stderr, "the pictures need the Liberation Sans family (Debian: fonts-liberation2)\n");
        return 1;
    }

    pictures::PictureList all;

    for (auto group : { pictures::shellPictures, pictures::editorPagePictures, pictures::sequencerPictures,
                        pictures::keyboardPictures, pictures::bankPictures, pictures::setupPictures,
                        pictures::libraryPictures })
    {
        auto list = group();
        all.insert (all.end(), list.begin(), list.end());
    }

    for (const auto& picture : all)
    {
        const auto image = makeImage (picture.width, picture.height, picture.draw);
        const auto file = folder.getChildFile (picture.fileName);

        if (! writePng (image, file))
        {
            std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }

        std::printf ("%-26s %4d x %-4d %6lld bytes\n", picture.fileName, picture.width, picture.height,
                     (long long) file.getSize());
    }

    return 0;
}
