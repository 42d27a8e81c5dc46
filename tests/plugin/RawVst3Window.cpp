/*
 * Implements HostWindow with Xlib: it opens its own display connection, makes a 1x1 black
 * top-level window on the default screen, and offers mapping, resizing, size and first-child
 * queries and a screen capture into a JUCE image. The display is converted to Display* through
 * asDisplay at each call, and every change is followed by XSync so that later queries see it.
 */
#include "RawVst3Editor.h"

// After every JUCE header: the X headers' macros (None, KeyPress, ...) would
// clash with JUCE's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace raw_vst3
{
    namespace
    {
        Display* asDisplay (void* d)   { return static_cast<Display*> (d); }
    }

    HostWindow::HostWindow()
        : display (XOpenDisplay (nullptr))
    {
        // Without a display nothing is created, and the destructor then does nothing.
        if (display == nullptr)
            return;

        auto* d = asDisplay (display);
        const int screen = DefaultScreen (d);
        window = XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, 1, 1, 0, BlackPixel (d, screen), BlackPixel (d, screen));
        // XSync makes sure the window exists on the server before a plug-in embeds in it or it is
        // queried.
        XSync (d, False);
    }

    HostWindow::~HostWindow()
    {
        if (display == nullptr)
            return;

        XDestroyWindow (asDisplay (display), window);
        XCloseDisplay (asDisplay (display));
    }

    void HostWindow::map()
    {
        XMapWindow (asDisplay (display), window);
        XSync (asDisplay (display), False);
    }

    void HostWindow::resize (int width, int height)
    {
        XResizeWindow (asDisplay (display), window, (unsigned int) width, (unsigned int) height);
        XSync (asDisplay (display), False);
    }

    juce::Point<int> HostWindow::getSize() const
    {
        XWindowAttributes attributes {};
        XGetWindowAttributes (asDisplay (display), window, &attributes);
        return { attributes.width, attributes.height };
    }

    juce::Rectangle<int> HostWindow::getChildBounds (bool& mapped) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        mapped = false;

        // A failed query or a window with no children gives an empty rectangle, with mapped left
        // false.
        if (XQueryTree (asDisplay (display), window, &root, &parent, &children, &count) == 0 || count == 0)
            return {};

        XWindowAttributes attributes {};
        // Only the first child is read; its attributes are copied before the children list is
        // freed.
        XGetWindowAttributes (asDisplay (display), children[0], &attributes);
        XFree (children);
        // IsViewable holds only when the child and all its ancestors are mapped.
        mapped = attributes.map_state == IsViewable;
        return { attributes.x, attributes.y, attributes.width, attributes.height };
    }

    juce::Image HostWindow::capture() const
    {
        // Only what lies on the screen can be read (the window is at its top
        // left), and only where no other window covers it: it is raised first.
        auto* d = asDisplay (display);
        XRaiseWindow (d, window);
        XSync (d, False);
        auto s = getSize();
        // The size is clipped to the screen: a 2000x900 window on a 1920x1080 screen gives a
        // 1920x900 capture.
        s = { juce::jmin (s.x, DisplayWidth (d, DefaultScreen (d))), juce::jmin (s.y, DisplayHeight (d, DefaultScreen (d))) };
        juce::Image image (juce::Image::RGB, s.x, s.y, true);
        auto* ximage = XGetImage (asDisplay (display), window, 0, 0, (unsigned int) s.x, (unsigned int) s.y, AllPlanes, ZPixmap);

        // If the read fails, the cleared black image of the clipped size comes back.
        if (ximage == nullptr)
            return image;

        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < s.y; ++y)
            for (int x = 0; x < s.x; ++x)
            {
                const auto p = XGetPixel (ximage, x, y);
                // Each pixel value is read as red in bits 16-23, green in 8-15 and blue in 0-7.
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                           (juce::uint8) (p & 0xff)));
            }

        XDestroyImage (ximage);
        return image;
    }
}
