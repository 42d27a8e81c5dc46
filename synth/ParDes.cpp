/*
 * Turns the synth's parameter rows and raw parameter values into display text, and shows a popup
 * menu of program categories. Names come from two constant tables indexed by row, with computed
 * names for the sequencer-step and name-character rows. valueText picks a formatter by
 * display-type code and falls back to the plain number, and most list formatters answer outOfRange
 * past the end of their table. Both category menus go through runMenu, which attaches a popup look
 * and shows the menu through a MenuRunner when one is given, or through JUCE's asynchronous popup
 * otherwise; the two differ only in how the chosen item reaches the caller.
 */
#include "synth/ParDes.h"
#include "synth/MenuRunner.h"

#include <iterator>
#include <memory>

using namespace juce;

// Every table below is a constant array of string literals: constant-initialised,
// never written, so the text functions can be called from any thread.
namespace
{
    // Text for a value past either end of a list; modDestinationText and categoryName answer an
    // empty string instead.
    constexpr const char* outOfRange = "*/*";

    // Long parameter names, indexed by row, with the trailing numbers giving the row of each
    // line's first name; rows 105-108 exist only here, so they have a long name but no short one.
    constexpr const char* longNames[] =
    {
        "OSC1 FREQ", "OSC1 Fine Tune", "OSC1 Shape", "OSC1 Glide", "OSC1 Kbd On/Off",                    //   0
        "Sub OSC 1", "OSC2 FREQ", "OSC2 Fine Tune", "OSC2 Shape", "OSC2 Glide",                          //   5
        "OSC2 Kbd On/Off", "Sub OSC 2", "Sync Osc 2->1", "Glide Mode", "OSC Slop",                       //  10
        "P-Bend Range", "Key Assign", "OSC 1->2 Mix", "Noise Level", "Audio In Volume",                  //  15
        "Filter Frequency", "Resonance", "Filter Kbd Amount", "Filter Audio Mod", "Filter Poles",        //  20
        "Filter Env Amount", "Filter Vel Amount", "Filter Env Delay", "Filter Env Attack",               //  25
        "Filter Env Decay", "Filter Env Sustain", "Filter Env Release", "VCA Level",                     //  29
        "VCA Env Amount", "VCA Vel Amount", "VCA Env Delay", "VCA Env Attack", "VCA Env Decay",          //  33
        "VCA Env Sustain", "VCA Env Release", "Preset Volume",                                           //  38
        "LFO 1 Freq", "LFO 1 Shape", "LFO 1 Amount", "LFO 1 Mod  Destin", "LFO 1 Key Sync",              //  41
        "LFO 2 Freq", "LFO 2 Shape", "LFO 2 Amount", "LFO 2 Mod  Destin", "LFO 2 Key Sync",              //  46
        "LFO 3 Freq", "LFO 3 Shape", "LFO 3 Amount", "LFO 3 Mod  Destin", "LFO 3 Key Sync",              //  51
        "LFO 4 Freq", "LFO 4 Shape", "LFO 4 Amount", "LFO 4 Mod  Destin", "LFO 4 Key Sync",              //  56
        "Env 3 Mod Destin", "Env 3 Amount", "Env 3 Vel Amount", "Env 3 Delay", "Env 3 Attack",           //  61
        "Env 3 Decay", "Env 3 Sustain", "Env 3 Release", "Repeat Mode",                                  //  66
        "Mod 1 Source", "Mod 1 Amount", "Mod 1 Destination",                                             //  70
        "Mod 2 Source", "Mod 2 Amount", "Mod 2 Destination",                                             //  73
        "Mod 3 Source", "Mod 3 Amount", "Mod 3 Destination",                                             //  76
        "Mod 4 Source", "Mod 4 Amount", "Mod 4 Destination",                                             //  79
        "Mod Wheel Amt", "Mod Wheel  Dest", "Pressure Amount", "Pressure  Dest",                         //  82
        "Breath Amount", "Breath  Destin", "Velocity Amount", "Velocity Dest",                           //  86
        "Foot Cntr Amount", "Foot Cntr Dest",                                                            //  90
        "Play Note", "Play Velocity", "Play Mode", "BMP Tempo", "Clock Divide", "Arp Mode",              //  92
        "Arp On/Off", "Sequencer Trigger", "Sequencer On/Off",                                           //  98
        "Sequence 1 Dest", "Sequence 2 Dest", "Sequence 3 Dest", "Sequence 4 Dest",                      // 101
        "Knob 1", "Knob 2", "Knob 3", "Knob 4"                                                           // 105
    };

    // Short names for the host, indexed by the same rows as longNames but ending at row 104.
    constexpr const char* hostNames[] =
    {
        "OSC1 Freq", "OSC1 Fine Tune", "OSC1 Shape", "OSC1 Glide", "OSC1 Kbd On/Off",                    //   0
        "Sub OSC 1", "OSC2 Freq", "OSC2 Fine Tune", "OSC2 Shape", "OSC2 Glide",                          //   5
        "OSC2 Kbd On/Off", "Sub OSC 2", "Sync Osc 2->1", "Glide Mode", "OSC Slop",                       //  10
        "P-Bend Range", "Key Mode", "OSC 1->2 Mix", "Noise Level", "Ext In Volume",                      //  15
        "Filter Freq", "Resonance", "Flt Kbd Amt", "Flt Audio Mod", "Flt Poles",                         //  20
        "Flt Env Amt", "Flt Vel Amt", "Flt Env Delay", "Flt Env Attack",                                 //  25
        "Flt Env Decay", "Flt Env Sustain", "Flt Env Release", "VCA Level",                              //  29
        "VCA Env Amt", "VCA Vel Amt", "VCA Env Delay", "VCA Env Attack", "VCA Env Decay",                //  33
        "VCA Env Sustain", "VCA Env Release", "Program Volume",                                          //  38
        "LFO 1 Freq", "LFO 1 Shape", "LFO 1 Amount", "LFO 1 Mod Dst", "LFO 1 Key Sync",                  //  41
        "LFO 2 Freq", "LFO 2 Shape", "LFO 2 Amount", "LFO 2 Mod Dst", "LFO 2 Key Sync",                  //  46
        "LFO 3 Freq", "LFO 3 Shape", "LFO 3 Amount", "LFO 3 Mod Dst", "LFO 3 Key Sync",                  //  51
        "LFO 4 Freq", "LFO 4 Shape", "LFO 4 Amount", "LFO 4 Mod Dst", "LFO 4 Key Sync",                  //  56
        "Env 3 Mod Dst", "Env 3 Amt", "Env 3 Vel Amt", "Env 3 Delay", "Env 3 Attack",                    //  61
        "Env 3 Decay", "Env 3 Sustain", "Env 3 Release", "Repeat Mode",                                  //  66
        "Mod 1 Source", "Mod 1 Amount", "Mod 1 Dest",                                                    //  70
        "Mod 2 Source", "Mod 2 Amount", "Mod 2 Dest",                                                    //  73
        "Mod 3 Source", "Mod 3 Amount", "Mod 3 Dest",                                                    //  76
        "Mod 4 Source", "Mod 4 Amount", "Mod 4 Dest",                                                    //  79
        "Mod Wheel Amt", "Mod Wheel Dst", "Pressure Amt", "Pressure Dst",                                //  82
        "Breath Amt", "Breath Dst", "Velocity Amt", "Velocity Dst",                                      //  86
        "Foot Cntr Amt", "Foot Cntr Dst",                                                                //  90
        "PushIt Sw Note", "PushIt Sw Vel", "PushIt Sw Mode", "BPM Tempo", "Clock Divide", "Arp Mode",    //  92
        "Arp On/Off", "Seq Trigger", "Seq On/Off",                                                       //  98
        "Seq 1 Dest", "Seq 2 Dest", "Seq 3 Dest", "Seq 4 Dest"                                           // 101
    };

    // These counts tie the tables to the hard-coded ranges in parameterLongName and
    // parameterShortName: the reserved rows start at 109, just past longNames, and the step names
    // start at 120.
    static_assert (std::size (longNames) == 109, "one long name for each of rows 0-108");
    static_assert (std::size (hostNames) == 105, "one host name for each of rows 0-104");

    constexpr const char* oscShapes[] = { "OFF", "SAW", "TRI", "SAW/TRI" };

    constexpr const char* glideModes[] = { "Fixed Rate", "Fixed Rate Auto", "Fixed Time", "Fixed Time Auto" };

    // Values from this one up map onto syncedLfoFrequencies, so 151 is "32 st" and 166, the
    // sixteenth, is "1/16 st"; lfoFrequencyText prints any other value as a plain number.
    constexpr int firstSyncedLfoFrequency = 151;

    constexpr const char* syncedLfoFrequencies[] =
    {
        "32 st", "16 st", "8 st", "6 st", "4 st", "3 st", "2 st", "1.5 st",
        "1 st", "2/3 st", "1/2 st", "1/3 st", "1/4 st", "1/6 st", "1/8 st", "1/16 st"
    };

    constexpr const char* lfoShapes[] = { "Triangle", "Reverse Sawtooth", "Sawtooth", "Pulse (square)", "Random" };

    // Indexed by destination value 0-46; sequencerDestination relies on 47 being one past the end
    // to give that value its own slew text.
    constexpr const char* modDestinations[] =
    {
        "OFF", "Osc 1 Freq", "Osc 2 Freq", "Osc All Freq", "Osc Mix", "Noise Level",
        "Osc 1 Pulse Width", "Osc 2 Pulse Width", "Osc All PW", "Low Pass", "Resonance", "Audio Mod",
        "VCA Level", "Output Pan", "LFO 1 Freq", "LFO 2 Freq", "LFO 3 Freq", "LFO 4 Freq",
        "LFO All Freq", "LFO 1 Amt", "LFO 2 Amt", "LFO 3 Amt", "LFO 4 Amt", "LFO All Amt",
        "Env 1 Amt", "Env 2 Amt", "Env 3 Amt", "Env All Amounts", "Env 1 Attack", "Env 2 Attack",
        "Env 3 Attack", "Env All Attacks", "Env 1 Decay", "Env 2 Decay", "Env 3 Decay", "Env All Decays",
        "Env 1 Release", "Env 2 Release", "Env 3 Release", "Env All Releases", "Mod 1 Amt", "Mod 2 Amt",
        "Mod 3 Amt", "Mod 4 Amt", "Audio In Vol", "Sub Osc 1", "Sub Osc 2"
    };

    static_assert (std::size (modDestinations) == 47, "47 modulation destinations");

    constexpr const char* modSources[] =
    {
        "OFF", "Sequence Track 1", "Sequence Track 2", "Sequence Track 3", "Sequence Track 4",
        "LFO 1", "LFO 2", "LFO 3", "LFO 4", "Filter Envelope", "Amp Envelope", "Envelope 3",
        "Pitch Bend", "Mod Wheel", "Pressure", "MIDI Breath", "MIDI Foot", "MIDI Expression",
        "Velocity", "Note Number", "Noise", "Env Follow", "Peak Hold"
    };

    static_assert (std::size (modSources) == 23, "23 modulation sources");

    constexpr const char* clockDivisions[] =
    {
        "Half Note", "Quarter Note", "8th Note", "8th N 1/2S", "8th N FS", "8th N T", "16th N",
        "16th N 1/2S", "16th N S", "16th N T", "32nd N", "32nd N T", "64th N T"
    };

    constexpr const char* seqTriggers[] = { "Normal", "No Reset", "No Gate", "No G/R", "Key Step", "Audio In" };

    constexpr const char* keyModes[] =
    {
        "Low Note ", "Low Note RT", "High Note ", "High Note RT", "Last Note Hit", "Last Note Hit RT"
    };

    constexpr const char* arpModes[] =
    {
        "Up", "Down", "Up/Down", "Assign", "Random",
        "2 Oct Up", "2 Oct Down", "2 Oct Up/Down", "2 Oct Assign", "2 Oct Random",
        "3 Oct Up", "3 Oct Down", "3 Oct Up/Down", "3 Oct Assign", "3 Oct Random"
    };

    constexpr const char* playModes[] = { "NORMAL", "TOGGLE" };

    constexpr const char* noteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    // Index 0 is the unassigned category; makeCategoryMenu gives each entry the item ID index + 1.
    constexpr const char* categoryNames[] =
    {
        "- Not Assigned -", "Keys", "Organs", "Strings", "Soft Lead", "Bright Lead", "Res Lead",
        "Sync", "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass", "Instruments",
        "Evolution", "Motion", "Synth", "Vox", "Bells", "Harmonics", "Sequence", "Percussion",
        "Noise", "Sound FX", "Pads", "Arpeggiator"
    };

    constexpr int numCategories = (int) std::size (categoryNames);
    static_assert (numCategories == 26, "26 categories");

    template <size_t size>
    String listText (const char* const (&texts)[size], int value, const char* fallback)
    {
        return isPositiveAndBelow (value, (int) size) ? String (texts[value]) : String (fallback);
    }

    // Arithmetic on values is done in 64 bits so that no input overflows.
    String number (int64 value)
    {
        return String (value);
    }

    // Octaves are counted with floor division, so the names continue below 0
    // (-1 is "B-1", -12 is "C-1") as they do above it.
    String noteName (int64 value)
    {
        // For a negative value, -value + 11 rounds the division away from zero: -13 gives -(24 /
        // 12) = -2, so inOctave is -13 + 24 = 11 and the name is "B-2".
        const auto octave = value >= 0 ? value / 12 : -((-value + 11) / 12);
        // inOctave is always 0-11 because octave is the floor of value / 12, so the index into
        // noteNames stays in range; 60 gives octave 5, index 0, "C5".
        const auto inOctave = (int) (value - octave * 12);
        return String (noteNames[inOctave]) + String (octave);
    }

    // Values 0-46 are the modulation destinations; 47, one past that table, is the slew of the
    // sequencer named by slewText, and anything else falls to modDestinationText's empty string.
    String sequencerDestination (int value, const char* slewText)
    {
        return value == 47 ? String (slewText) : ParDes::modDestinationText (value);
    }
}

ParDes::ParDes() = default;
ParDes::~ParDes() = default;

//==============================================================================
String ParDes::parameterLongName (int index)
{
    // Rows 0-108 come straight from the table.
    if (isPositiveAndBelow (index, (int) std::size (longNames)))
        return longNames[index];

    // Rows 109-119 share one placeholder name, leading spaces included.
    if (index >= 109 && index <= 119)
        return "  Reserved";

    // Rows 120-183 are 4 tracks of 16 steps each, in track order.
    if (index >= 120 && index <= 183)
    {
        // For example, 120 is track 1 step 1, 135 is track 1 step 16, 136 is track 2 step 1, and
        // 183 gives (63 / 16) + 1 = 4 and (63 % 16) + 1 = 16, "Seq 4 Step 16".
        const int track = (index - 120) / 16 + 1;
        const int step = (index - 120) % 16 + 1;
        return "Seq " + String (track) + " Step " + String (step);
    }

    // Rows 184-199 are numbered from 1: 184 is "Name Character 1" and 199 is "Name Character 16".
    if (index >= 184 && index <= 199)
        return "Name Character " + String (index - 183);

    // Any other row, negative ones included, has no name.
    return {};
}

String ParDes::parameterShortName (int index)
{
    // Rows 0-104 use the host table; rows 105-119 and everything past 183 fall through to an empty
    // string.
    if (isPositiveAndBelow (index, (int) std::size (hostNames)))
        return hostNames[index];

    // Step rows have no shorter form, so the long name is reused.
    if (index >= 120 && index <= 183)
        return parameterLongName (index);

    return {};
}

String ParDes::categoryName (int category)
{
    // An out-of-range category gives an empty string rather than the outOfRange text.
    return listText (categoryNames, category, "");
}

//==============================================================================
String ParDes::oscShapeText (int value)
{
    // Values 4-13 are pulse widths 0-9, padded to two digits: 4 gives "PW 00" and 13 gives "PW
    // 09".
    if (value >= 4 && value <= 13)
        return "PW 0" + number (value - 4);

    // From 14 up the width already has two or more digits: 14 gives "PW 10" and 103 gives "PW 99".
    if (value >= 14)
        return "PW " + number ((int64) value - 4);

    // Only 0-3 remain here as list entries; a negative value gives outOfRange.
    return listText (oscShapes, value, outOfRange);
}

String ParDes::glideModeText (int value)       { return listText (glideModes, value, outOfRange); }
String ParDes::lfoShapeText (int value)        { return listText (lfoShapes, value, outOfRange); }
// An unknown destination gives an empty string, which sequencerDestination passes on unchanged.
String ParDes::modDestinationText (int value)  { return listText (modDestinations, value, ""); }
String ParDes::modSourceText (int value)       { return listText (modSources, value, outOfRange); }
String ParDes::clockDivideText (int value)     { return listText (clockDivisions, value, outOfRange); }
String ParDes::seqTriggerText (int value)      { return listText (seqTriggers, value, outOfRange); }
String ParDes::keyModeText (int value)         { return listText (keyModes, value, outOfRange); }
String ParDes::arpModeText (int value)         { return listText (arpModes, value, outOfRange); }
String ParDes::noteNameText (int value)        { return noteName (value); }

String ParDes::lfoFrequencyText (int value)
{
    // Subtracting first lets one bounds check cover 151-166; any value below 151 makes the
    // difference negative and fails the check.
    if (isPositiveAndBelow (value - firstSyncedLfoFrequency, (int) std::size (syncedLfoFrequencies)))
        return syncedLfoFrequencies[value - firstSyncedLfoFrequency];

    return number (value);
}

String ParDes::valueText (int displayType, int value)
{
    // Display-type codes not listed here show the raw value as a decimal number.
    switch (displayType)
    {
        case 2:     return oscShapeText (value);
        case 11:    return glideModeText (value);
        case 37:    return lfoFrequencyText (value);
        case 38:    return lfoShapeText (value);
        case 40:    return modDestinationText (value);
        case 65:    return modSourceText (value);
        case 92:    return clockDivideText (value);
        // The three spaces are part of the displayed text.
        case 93:    return "Range   " + number (value);
        case 94:    return seqTriggerText (value);
        case 96:    return keyModeText (value);
        case 97:    return arpModeText (value);
        // The value itself names a parameter row, shown by its long name, or as an empty string
        // when that row has none.
        case 105:   return parameterLongName (value);
        case 111:   return noteNameText (value);
        case 113:   return listText (playModes, value, outOfRange);
        // Any nonzero value, negative included, shows ON.
        case 333:   return value == 0 ? "OFF" : "ON";
        case 444:   return number (value) + " bpm";
        // The value is shown offset so that 127 reads 0, 0 reads -127 and 254 reads 127.
        case 555:   return number ((int64) value - 127);
        // The value is shifted up by 24 before naming: 0 gives noteName (24), "C2", and 36 gives
        // "C5".
        case 777:   return noteName ((int64) value + 24);
        // Centred on 50: 50 reads 0, 0 reads -50 and 100 reads 50.
        case 888:   return number ((int64) value - 50);
        // Both sequencer destinations share the modulation list and differ only in the text for
        // value 47.
        case 4009:  return sequencerDestination (value, "Sequencer 1 Slew");
        case 4011:  return sequencerDestination (value, "Sequencer 2 Slew");
        default:    return number (value);
    }
}

//==============================================================================
PopupMenu ParDes::makeCategoryMenu()
{
    PopupMenu menu;

    // Item IDs run 1-26 because JUCE reserves 0 for a dismissed menu; callers get the category
    // back either as that ID or, through showCategoryMenu, shifted down by one.
    for (int category = 0; category < numCategories; ++category)
        menu.addItem (category + 1, categoryName (category));

    return menu;
}

// Neither menu captures this object: the callback may run after it is gone.
void ParDes::showCategoryMenuAt (Component* target, std::function<void (int)> onResult)
{
    // onResult gets the item ID as runMenu reports it: the category + 1 for a choice, or 0 when
    // the menu is dismissed.
    runMenu (menuRunner, makeCategoryMenu(), PopupMenu::Options().withTargetComponent (target),
             std::move (onResult));
}

void ParDes::showCategoryMenu (std::function<void (int)> onResult)
{
    // Shifts the item ID back to a category index, so a choice gives 0-25 and a dismissal gives
    // -1; a null onResult is ignored.
    runMenu (menuRunner, makeCategoryMenu(), PopupMenu::Options(),
             [onResult = std::move (onResult)] (int itemId)
             {
                 if (onResult)
                     onResult (itemId - 1);
             });
}

// Returns a new look that nothing owns yet; the caller must take ownership, as runMenu does with a
// shared_ptr. It sets a black background, white text and headers, and a grey highlight.
LookAndFeel_V2* ParDes::makePopupLookAndFeel()
{
    auto* look = new LookAndFeel_V2();
    look->setColour (PopupMenu::backgroundColourId,            Colour (0xff000000));
    look->setColour (PopupMenu::textColourId,                  Colour (0xffffffff));
    look->setColour (PopupMenu::headerTextColourId,            Colour (0xffffffff));
    look->setColour (PopupMenu::highlightedBackgroundColourId, Colour (0xff808080));
    look->setColour (PopupMenu::highlightedTextColourId,       Colour (0xffffffff));
    return look;
}

void ParDes::runMenu (MenuRunner* runner, PopupMenu menu, const PopupMenu::Options& options,
                      std::function<void (int)> callback)
{
    // The look belongs to the callback, so it outlives the menu window, which
    // is gone by the time the callback runs.
    std::shared_ptr<LookAndFeel_V2> look (makePopupLookAndFeel());

    // A null callback is allowed: finish still runs, so the look is released on every path.
    std::function<void (int)> finish = [look, callback = std::move (callback)] (int result)
    {
        if (callback)
            callback (result);
    };

    // The menu holds only a pointer to the look and does not keep it alive; the shared_ptr copies
    // do.
    menu.setLookAndFeel (look.get());

    // With a runner, showing the menu and calling finish are left to it.
    if (runner != nullptr)
    {
        runner->showMenu (menu, options, std::move (finish));
    }
    else if (PopupMenu::MenuItemIterator (menu).next())
    {
        // Here the menu has at least one item, so JUCE shows it and later calls finish with the
        // chosen ID, or 0 on dismissal.
        menu.showMenuAsync (options, std::move (finish));
    }
    else
    {
        // JUCE shows no window for an empty menu and would drop the callback;
        // answer as a dismissed menu instead, so the caller always hears back.
        MessageManager::callAsync ([finish = std::move (finish)] { finish (0); });
    }

    // This copy of the menu is destroyed after the local reference to the look;
    // let go of the look first, so it is never deleted while still referenced.
    menu.setLookAndFeel (nullptr);
}
