#include "editor/EditorLookAndFeel.h"

using namespace juce;

namespace
{
    // Metric-compatible stand-ins, in order of preference.
    struct StandIn { const char* family; const char* replacements[2]; };

    constexpr StandIn standIns[] =
    {
        { "Arial", { "Liberation Sans", "Arimo" } },
    };

    const StringArray& installedFamilies()
    {
        // Built on first use and never refreshed, so fonts installed later in the process are not
        // seen.
        static const StringArray families = Font::findAllTypefaceNames();
        return families;
    }
}

EditorLookAndFeel::EditorLookAndFeel()
{
    // Clearing the cache after installing makes faces resolved earlier be looked up again through
    // this class.
    LookAndFeel::setDefaultLookAndFeel (this);

    // Faces resolved before this look was installed would keep the fallback.
    Typeface::clearTypefaceCache();
}

EditorLookAndFeel::~EditorLookAndFeel()
{
    // Another look may have become the default meanwhile; only this one's own registration is
    // undone.
    if (&LookAndFeel::getDefaultLookAndFeel() == this)
        LookAndFeel::setDefaultLookAndFeel (nullptr);

    Typeface::clearTypefaceCache();
}

String EditorLookAndFeel::resolveFamily (const String& family)
{
    if (installedFamilies().contains (family))
        return family;

    for (const auto& standIn : standIns)
        if (family == standIn.family)
            for (auto* replacement : standIn.replacements)
                if (installedFamilies().contains (replacement))
                    return replacement;

    // Example: "Arial" missing and "Liberation Sans" missing but "Arimo" installed gives "Arimo";
    // neither installed gives empty.
    return {};
}

Typeface::Ptr EditorLookAndFeel::getTypefaceForFont (const Font& font)
{
    const auto& name = font.getTypefaceName();

    // Names starting with '<' are JUCE's generic placeholders such as "<Sans-Serif>" and go
    // straight to the base class.
    if (! name.startsWithChar ('<') && ! installedFamilies().contains (name))
    {
        const auto replacement = resolveFamily (name);

        if (replacement.isNotEmpty())
        {
            // Only the family changes; size and style of the requested font are kept.
            Font substitute (font);
            substitute.setTypefaceName (replacement);
            return Font::getDefaultTypefaceForFont (substitute);
        }
    }

    return LookAndFeel_V4::getTypefaceForFont (font);
}
