#include "editor/SetupTestSupport.h"

using namespace setup_test;

// Pictures of the MIDI setup page, the global settings panel and the
// connection check's two boxes, in the whole editor, for people to look at.
// Each test also checks that what it pictured was drawn.

TEST (SetupSnapshots, SetupPageWithPortsClosedAndOpen)
{
    {
        SetupRig rig;
        rig.openSetupPage();
        const auto image = snapshotOf (rig.window->editor());
        EXPECT_TRUE (hasDetail (image, { 60, 23 + 80, 290, 24 }));
        EXPECT_EQ (image.getPixelAt (335, 23 + 92), juce::Colour (0xff432d24));
        saveSnapshot (image, "setup-page-ports-closed");
    }

    SetupRig rig;
    rig.openSynthPorts();
    rig.openSetupPage();
    ASSERT_TRUE (rig.waitUntilOnline());
    const auto image = snapshotOf (rig.window->editor());
    EXPECT_EQ (image.getPixelAt (335, 23 + 92), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (335, 23 + 142), juce::Colour (0xffff0000));
    EXPECT_TRUE (hasDetail (image, { 40, 23 + 30, 400, 14 }));   // the status
    saveSnapshot (image, "setup-page-ports-open");
}

TEST (SetupSnapshots, GlobalSettingsPanelOpen)
{
    SetupRig rig;
    rig.openSynthPorts();
    auto& page = rig.openSetupPage();
    page.toggleGlobalSettings();
    ASSERT_TRUE (rig.waitUntilOnline());

    // Values in range, so every control shows a text or a switch.
    const int values[][2] = { { 0, 12 }, { 1, 57 }, { 2, 0 }, { 8, 0 }, { 3, 1 }, { 4, 0 }, { 5, 0 },
                              { 6, 1 }, { 21, 0 }, { 9, 0 }, { 7, 1 }, { 14, 0 } };

    for (const auto& v : values)
        rig.state().globals[(size_t) v[0]] = (juce::uint8) v[1];

    page.getGlobalPanel()->repaint();
    pumpMessages (30);

    const auto image = snapshotOf (rig.window->editor());
    const auto panelArea = page.getGlobalPanel()->getBounds().translated (0, 23);

    for (const auto& row : GlbCont::globalRows)
        EXPECT_TRUE (hasDetail (image, juce::Rectangle<int> (row.x, row.y, row.width, 18) + panelArea.getPosition())) << row.name;

    saveSnapshot (image, "setup-global-panel");
}

TEST (SetupSnapshots, ConnectionCheckNotConnectedAndWarningBoxes)
{
    {
        SetupRig rig (1, 1);   // the synthesizer is on no device here
        rig.main().showMidiScan (true);
        auto& scan = *rig.main().getConnectionCheck();
        ASSERT_TRUE (pumpUntil ([&] { return scan.isNotConnected(); }, 10000));
        pumpMessages (50);

        const auto image = snapshotOf (rig.window->editor());
        EXPECT_TRUE (hasDetail (image, scan.getBounds().reduced (4)));
        saveSnapshot (image, "connection-check-not-connected");
    }

    SetupRig rig;
    rig.openSynthPorts();
    rig.main().showMidiScan (true);
    auto& scan = *rig.main().getConnectionCheck();
    ASSERT_TRUE (pumpUntil ([&] { return ! scan.isSearching(); }, 10000));
    pumpMessages (50);
    ASSERT_EQ (scan.getHints().size(), 3);

    const auto image = snapshotOf (rig.window->editor());
    EXPECT_TRUE (hasDetail (image, scan.getBounds().reduced (4)));
    saveSnapshot (image, "connection-check-warning");
}
