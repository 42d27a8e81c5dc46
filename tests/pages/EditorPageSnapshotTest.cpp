#include "pages/PageTestSupport.h"
#include "pages/EditorControlTable.h"
#include "synth/ParDes.h"

using namespace page_test;

// Pictures of the editor page for people to look at: the page at both opening
// sizes with the default program and after a very different program arrived
// from the synthesizer, every magnified section, an envelope readout during a
// drag and an open value menu. Each test also checks that what it pictured was
// really drawn.
namespace
{
    bool differs (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;

        return false;
    }

    int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    ++n;

        return n;
    }

    // A program far from the default one: every shown parameter near the other
    // end of its range, switches on, lists on late entries, a name and a category.
    std::vector<juce::uint8> veryDifferentProgram()
    {
        std::vector<juce::uint8> record (256, 0);

        for (const auto& row : EditorControlTable::rows)
        {
            const int span = row.max - row.min;
            record[(size_t) row.param] = (juce::uint8) (row.max - (row.param * 7) % (span / 3 + 1));
        }

        // Envelopes with clearly different shapes.
        const int envelopes[3][4] = { { 5, 70, 100, 40 }, { 90, 20, 60, 120 }, { 30, 110, 15, 80 } };

        for (int e = 0; e < 3; ++e)
            for (int stage = 0; stage < 4; ++stage)
                record[(size_t) EditorControlTable::envelopeParameters[e][stage]] = (juce::uint8) envelopes[e][stage];

        record[40] = 100;   // program volume
        record[94] = 1;     // "TOGGLE" (2, the top of the range, has no text of its own)
        record[117] = 6;    // "Res Lead"

        const juce::String name ("Glass Sweep Lead");
        for (int i = 0; i < 16; ++i)
            record[(size_t) (184 + i)] = (juce::uint8) name[i];

        return record;
    }

    juce::MidiMessage midiMessageOf (const std::vector<juce::uint8>& bytes)
    {
        return juce::MidiMessage (bytes.data(), (int) bytes.size());
    }

    void receiveVeryDifferentProgram (LinkedEditor& p)
    {
        const auto record = veryDifferentProgram();
        p.synth->sendRaw (midiMessageOf (SimulatedSynth::editBufferDump (record.data())));
        ASSERT_TRUE (pumpUntil ([&] { return p.page().lcd->name == "Glass Sweep Lead"; }, 5000));
        p.settle();
    }

    juce::Component* findMenuWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isShowing())
                return c;

        return nullptr;
    }
}

TEST (EditorPageSnapshots, PageAtBothSizesWithTheDefaultProgramAndAVeryDifferentOne)
{
    struct Case { int width, height; const char* name; };
    const Case cases[] = { { 1148, 700, "editor-page-1148x700" }, { 975, 595, "editor-page-975x595" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LinkedEditor p;
        p.window->editor().setSize (c.width, c.height);
        p.main().getAppBar()->getStatusLabel().setText ("DSI:  MOPHO DSK ON-LINE");
        p.settle();

        const auto defaults = snapshotOf (p.window->editor());
        ASSERT_EQ (defaults.getWidth(), c.width);
        EXPECT_EQ (p.page().controls[0]->getValueText(), "C4");
        saveSnapshot (defaults, juce::String (c.name) + "-default");

        std::vector<int> shownBefore;
        for (auto* control : p.page().controls)
            shownBefore.push_back (control->displayedValue);

        receiveVeryDifferentProgram (p);
        const auto different = snapshotOf (p.window->editor());
        saveSnapshot (different, juce::String (c.name) + "-different-program");

        // Every control whose value changed, and every graph, looks different now.
        const auto inEditor = [&] (juce::Component& comp) { return p.window->editor().getLocalArea (&comp, comp.getLocalBounds()); };

        for (const auto& row : EditorControlTable::rows)
            if (p.page().controls[row.param]->displayedValue != shownBefore[(size_t) row.param])
                EXPECT_TRUE (differs (defaults, different, inEditor (*p.page().controls[row.param]))) << row.param;

        for (auto* graph : p.page().envelopes)
            EXPECT_TRUE (differs (defaults, different, inEditor (*graph)));

        EXPECT_EQ (p.page().lcd->categoryName, "Res Lead");
    }
}

TEST (EditorPageSnapshots, EveryMagnifiedSection)
{
    LinkedEditor p;
    receiveVeryDifferentProgram (p);

    for (int section = 0; section < EditorControlTable::numSections; ++section)
    {
        p.main().openSection (100 + section);
        p.settle (10);

        const auto shot = snapshotOf (p.window->editor());
        const auto frame = p.view().getMagnifiedFrame().toNearestInt();

        // The veil darkens the page around the frame; the frame is the panel colour.
        EXPECT_GT (countColour (shot, frame.reduced (4), juce::Colour (0xff363a3f)), frame.getWidth() * 2);
        EXPECT_NE (shot.getPixelAt (2, 40), juce::Colour (0xffd27b08));

        saveSnapshot (shot, "editor-magnified-section-" + juce::String (section));
        p.main().closeSection();
    }
}

TEST (EditorPageSnapshots, EnvelopeReadoutDuringADrag)
{
    LinkedEditor p;
    auto& graph = *p.page().envelopes[0];
    p.processor->setProgramParameter (28, 30, true, false);
    p.processor->setProgramParameter (29, 30, true, false);
    p.processor->setProgramParameter (30, 30, true, false);
    p.processor->setProgramParameter (31, 30, true, false);
    p.settle();

    const auto before = snapshotOf (graph);
    const auto plateau = ((graph.getPoint (2) + graph.getPoint (3)) * 0.5f).toInt();
    mouse::move (graph, plateau);
    mouse::press (graph, plateau);
    mouse::dragTo (graph, plateau + juce::Point<int> (12, -21));
    pumpMessages (30);
    mouse::dragTo (graph, plateau + juce::Point<int> (24, -42));
    p.settle();

    EXPECT_EQ (graph.getReadoutText(), "46 , 58");
    const auto during = snapshotOf (graph);
    EXPECT_TRUE (differs (before, during, during.getBounds()));
    saveSnapshot (during, "envelope-readout-drag");

    const auto page = snapshotOf (p.window->editor());
    saveSnapshot (page.getClippedImage (p.window->editor().getLocalArea (&graph, graph.getLocalBounds()).expanded (340, 24)
                                             .getIntersection (page.getBounds())),
                  "envelope-readout-drag-in-section");

    mouse::release (graph, plateau + juce::Point<int> (24, -42));
    p.settle();
    EXPECT_EQ (p.editByte (29), 46);
    EXPECT_EQ (p.editByte (30), 58);
}

TEST (EditorPageSnapshots, ValueMenuOpen)
{
    LinkedEditor p;
    auto& list = *p.page().controls[16];   // "Key Mode"
    ASSERT_EQ (p.state().getMenuRunner(), nullptr);   // JUCE's own menu, as the product shows it

    // JUCE closes a menu as soon as another program has the focus (tests
    // running beside this one on the same display): take the picture as soon
    // as the menu stands, and open it again when something took it away.
    juce::Component* menu = nullptr;
    juce::Image menuImage;
    juce::Point<int> menuPosition;

    for (int attempt = 0; attempt < 10 && menuImage.isNull(); ++attempt)
    {
        p.window->editor().toFront (true);
        pumpMessages (20);
        mouse::click (list, { 40, 9 });

        if (pumpUntil ([&] { return (menu = findMenuWindow()) != nullptr; }, 2000))
        {
            menuImage = menu->createComponentSnapshot (menu->getLocalBounds(), true, 1.0f);
            menuPosition = menu->getScreenPosition();
        }

        if (menuImage.isNull())
            juce::PopupMenu::dismissAllActiveMenus();
    }

    ASSERT_TRUE (menuImage.isValid());
    EXPECT_GT (countColour (menuImage, menuImage.getBounds(), juce::Colours::black), menuImage.getWidth() * 10);

    // The menu over the editor, where it stands on the screen.
    auto& editor = p.window->editor();
    auto composed = snapshotOf (editor).convertedToFormat (juce::Image::ARGB);
    {
        juce::Graphics g (composed);
        const auto at = menuPosition - editor.getScreenPosition();
        g.drawImageAt (menuImage, at.x, at.y);
    }

    saveSnapshot (menuImage, "value-menu");
    saveSnapshot (composed, "editor-page-value-menu-open");

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([] { return findMenuWindow() == nullptr; }, 3000));
    EXPECT_EQ (p.editByte (16), p.page().controls[16]->displayedValue);
}
