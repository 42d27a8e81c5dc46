/*
 * Recovers the words a component paints. paintedTexts paints the component into a
 * RecordingContext, which draws nothing but turns each drawn glyph into a character and a box.
 * GlyphNames maps glyph numbers back to characters by laying out characters one at a time for each
 * typeface and caching the result. The context keeps its own transform, clip and font, with a
 * stack for saveState and restoreState, so glyph positions land in the component's coordinates and
 * clipped glyphs are dropped. Glyphs join one PaintedText until getFont or a break in the line
 * ends it, and finish flushes the last one.
 */
#include "support/PaintedText.h"
#include <cmath>
#include <map>
#include <optional>

using namespace juce;

namespace testing_support
{
    namespace
    {
        // Glyph number to character, per typeface: every character a label
        // here may hold, each laid out alone.
        class GlyphNames
        {
        public:
            // Returns U+FFFD, the replacement character, for a font without a typeface or for a
            // glyph that no scanned character maps to.
            juce_wchar characterOf (const Font& font, int glyph)
            {
                auto typeface = font.getTypefacePtr();

                if (typeface == nullptr)
                    return 0xfffd;

                // Tables are keyed by the typeface's address. An empty table means the typeface
                // has not been scanned yet, or that no character gave a single glyph, in which
                // case it is scanned again on each call.
                auto& names = tables[typeface.get()];

                if (names.characters.empty())
                {
                    // Holding a reference keeps the typeface alive, so its address cannot be freed
                    // and reused by another typeface while it is a key here.
                    names.keepAlive = typeface;

                    // Space is not scanned, and codes 127 to 159 are skipped. Spaces come back
                    // from the gaps between glyphs in drawGlyph instead.
                    for (juce_wchar c = 33; c < 0x250; ++c)
                    {
                        if (c >= 127 && c < 160)
                            continue;

                        Array<int> glyphs;
                        Array<float> offsets;
                        typeface->getGlyphPositions (String::charToString (c), glyphs, offsets);

                        // Only a character laid out as exactly one nonzero glyph is recorded.
                        // Because emplace keeps an existing entry, the lower code point wins where
                        // two characters share a glyph.
                        if (glyphs.size() == 1 && glyphs[0] > 0)
                            names.characters.emplace (glyphs[0], c);   // the first character of a glyph wins
                    }
                }

                const auto found = names.characters.find (glyph);
                return found != names.characters.end() ? found->second : (juce_wchar) 0xfffd;
            }

        private:
            struct Table
            {
                Typeface::Ptr keepAlive;
                std::map<int, juce_wchar> characters;
            };

            std::map<Typeface*, Table> tables;
        };

        // Draws nothing; keeps the transform, the clip region and the font of
        // each saved state, and gathers glyphs into texts. Every text drawing
        // call asks for the font before its glyphs, which starts a new text; a
        // glyph off the line of the one before (another baseline, font size,
        // or back to the left) starts one too.
        class RecordingContext : public LowLevelGraphicsContext
        {
        public:
            // The clip starts as the painted component's bounds, under an identity transform, so
            // device space is the component's own coordinates.
            explicit RecordingContext (Rectangle<int> area)
            {
                state.clip.add (area.toFloat());
            }

            std::vector<PaintedText> finish()
            {
                endText();
                return texts;
            }

            bool isVectorDevice() const override                  { return false; }
            // Both calls prepend to the transform, so a later change works in the coordinates
            // already set. With origin (10,5) followed by a scale of 2, the point (1,1) lands at
            // (12,7).
            void setOrigin (Point<int> o) override                { state.transform = AffineTransform::translation (o.toFloat()).followedBy (state.transform); }
            void addTransform (const AffineTransform& t) override { state.transform = t.followedBy (state.transform); }
            // The square root of the determinant's magnitude gives the uniform scale: a scale of 2
            // on both axes has determinant 4, which gives 2.
            float getPhysicalPixelScaleFactor() override          { return std::sqrt (std::abs (state.transform.getDeterminant())); }

            bool clipToRectangle (const Rectangle<int>& r) override
            {
                state.clip.clipTo (toDevice (r.toFloat()));
                return ! state.clip.isEmpty();
            }

            bool clipToRectangleList (const RectangleList<int>& list) override
            {
                RectangleList<float> area;

                for (const auto& r : list)
                    area.add (toDevice (r.toFloat()));

                state.clip.clipTo (area);
                return ! state.clip.isEmpty();
            }

            void excludeClipRectangle (const Rectangle<int>& r) override
            {
                state.clip.subtract (toDevice (r.toFloat()));
            }

            // Paths and image masks clip to their transformed bounding box only, so the kept
            // region can be larger than the real clip, and a glyph counts as painted when its box
            // meets that box.
            void clipToPath (const Path& path, const AffineTransform& t) override
            {
                state.clip.clipTo (path.getBoundsTransformed (t.followedBy (state.transform)));
            }

            void clipToImageAlpha (const Image& image, const AffineTransform& t) override
            {
                state.clip.clipTo (image.getBounds().toFloat().transformedBy (t.followedBy (state.transform)));
            }

            bool clipRegionIntersects (const Rectangle<int>& r) override
            {
                return state.clip.intersects (toDevice (r.toFloat()));
            }

            // The clip is held in device space and mapped back through the inverted transform into
            // the caller's current coordinates.
            Rectangle<int> getClipBounds() const override
            {
                return state.clip.getBounds().transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
            }

            bool isClipEmpty() const override                     { return state.clip.isEmpty(); }

            void saveState() override                             { saved.push_back (state); }

            // A restoreState with no matching save leaves the current state as it is.
            void restoreState() override
            {
                if (! saved.empty())
                {
                    state = saved.back();
                    saved.pop_back();
                }
            }

            // A layer only saves and restores, so clipping done inside it does not outlast it.
            void beginTransparencyLayer (float) override          { saveState(); }
            void endTransparencyLayer() override                  { restoreState(); }

            void setFill (const FillType&) override {}
            void setOpacity (float) override {}
            void setInterpolationQuality (Graphics::ResamplingQuality) override {}

            // (An underlined font fills its line between the glyphs of one text.)
            void fillRect (const Rectangle<int>&, bool) override {}
            void fillRect (const Rectangle<float>&) override {}
            void fillRectList (const RectangleList<float>&) override {}
            void fillPath (const Path&, const AffineTransform&) override {}
            void drawImage (const Image&, const AffineTransform&) override {}
            void drawLine (const Line<float>&) override {}

            void setFont (const Font& f) override                           { state.font = f; }

            // Every text drawing call asks for the font first, once: a new text begins.
            const Font& getFont() override
            {
                endText();
                return state.font;
            }

            void drawGlyph (int glyph, const AffineTransform& t) override
            {
                // The scales are the lengths of the transform's x and y axes, so a scaled or
                // rotated glyph still gets its on-screen size.
                const auto full = t.followedBy (state.transform);
                const auto origin = Point<float>().transformedBy (full);
                const float xScale = std::hypot (full.mat00, full.mat10);
                const float yScale = std::hypot (full.mat01, full.mat11);
                const auto& font = state.font;

                const auto character = names.characterOf (font, glyph);
                const float advance = font.getStringWidthFloat (String::charToString (character)) * xScale;
                const float space = font.getStringWidthFloat (" ") * xScale;
                // The box runs from the ascent above the baseline for the font height, and is at
                // least one pixel wide. A 14 px font with ascent 11 drawn on baseline y=20 gives a
                // box from y=9, 14 high.
                const Rectangle<float> box (origin.x, origin.y - font.getAscent() * yScale,
                                            jmax (advance, 1.0f), font.getHeight() * yScale);

                // A glyph whose box misses the clip is dropped before it can change the open text
                // or lastEnd.
                if (! state.clip.intersects (box))
                    return;

                const float height = font.getHeight() * yScale;

                // A new text begins when the baseline or the scaled font height moves by more than
                // half a pixel, or when the glyph starts more than half a space left of where the
                // previous glyph ended.
                if (current.has_value()
                     && (std::abs (origin.y - current->baseline.y) > 0.5f || std::abs (height - current->fontHeight) > 0.5f
                          || origin.x < lastEnd - 0.5f * space))
                    endText();

                if (! current.has_value())
                {
                    // The first glyph fixes the baseline and font height that the later glyphs of
                    // this text are compared against.
                    current = PaintedText { {}, box, origin, height };
                }
                else
                {
                    // The gap after the previous glyph becomes spaces once it exceeds half a
                    // space, with at least one space. A 9 px gap with a 4 px space gives
                    // round(2.25) = 2 spaces, and a 3 px gap gives 1.
                    const float gap = origin.x - lastEnd;

                    if (space > 0.0f && gap > 0.5f * space)
                        current->text << String::repeatedString (" ", jmax (1, roundToInt (gap / space)));

                    current->area = current->area.getUnion (box);
                }

                current->text << String::charToString (character);
                // lastEnd is where this glyph's advance ends in device x. It is only read while a
                // text is open.
                lastEnd = origin.x + advance;
            }

        private:
            struct State
            {
                AffineTransform transform;
                RectangleList<float> clip;
                Font font;
            };

            Rectangle<float> toDevice (Rectangle<float> r) const   { return r.transformedBy (state.transform); }

            void endText()
            {
                if (current.has_value())
                    texts.push_back (*current);

                current.reset();
            }

            State state;
            std::vector<State> saved;
            GlyphNames names;

            std::optional<PaintedText> current;
            float lastEnd = 0.0f;
            std::vector<PaintedText> texts;
        };
    }

    std::vector<PaintedText> paintedTexts (Component& component)
    {
        // Glyphs outside the component's own bounds fall outside the starting clip and are
        // dropped.
        RecordingContext context (component.getLocalBounds());

        {
            // The nested scope destroys the Graphics before finish collects the texts.
            Graphics g (context);
            component.paintEntireComponent (g, true);
        }

        return context.finish();
    }

    StringArray paintedStrings (Component& component)
    {
        StringArray strings;

        for (const auto& t : paintedTexts (component))
            strings.add (t.text);

        return strings;
    }
}
