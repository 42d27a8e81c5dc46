#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace testing_support
{
    // What was asked to be repainted in a top-level component, in its own
    // coordinates: every repaint of it or of any child reaches it here.
    struct RepaintLog
    {
        juce::RectangleList<int> areas;   // the union of everything asked since the last clear
        juce::int64 requestedPixels = 0;  // the sum of the areas as asked (overlaps counted twice)
        int requests = 0;
        bool wholeComponent = false;      // a repaint of the top-level component itself

        void clear()
        {
            areas.clear();
            requestedPixels = 0;
            requests = 0;
            wholeComponent = false;
        }

        juce::int64 unionPixels() const
        {
            juce::int64 total = 0;

            for (const auto& r : areas)
                total += (juce::int64) r.getWidth() * r.getHeight();

            return total;
        }

        void add (juce::Rectangle<int> area)
        {
            areas.add (area);   // kept without overlaps
            requestedPixels += (juce::int64) area.getWidth() * area.getHeight();
            ++requests;
        }
    };

    // Listens to the repaints of a top-level component (one with a peer or no
    // parent). It only watches: a top-level component is painted by its peer,
    // never through this image, so the drawing stays the component's own.
    class RepaintRecorder : public juce::CachedComponentImage
    {
    public:
        // Attaches a recorder to topLevel (which owns it from then on) and returns its log.
        static std::shared_ptr<RepaintLog> attachTo (juce::Component& topLevel)
        {
            jassert (topLevel.getParentComponent() == nullptr);
            auto log = std::make_shared<RepaintLog>();
            topLevel.setCachedComponentImage (new RepaintRecorder (topLevel, log));
            return log;
        }

        void paint (juce::Graphics&) override {}

        bool invalidateAll() override
        {
            log->add (component.getLocalBounds());
            log->wholeComponent = true;
            return true;
        }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            log->add (area);
            return true;
        }

        void releaseResources() override {}

    private:
        RepaintRecorder (juce::Component& c, std::shared_ptr<RepaintLog> l) : component (c), log (std::move (l)) {}

        juce::Component& component;
        std::shared_ptr<RepaintLog> log;
    };
}
