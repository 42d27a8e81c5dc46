/*
 * Reads and writes the plug-in's three data files: the settings text, the bank data image and the
 * port settings. Settings live in the settings array under lock. Each value is saved wrapped as
 * ^|value|^ and is split back by splitSettingsText, and a load pads the array to numLoadedSettings
 * entries. The bank image is a header text, then each synthesizer bank's bytes (zeros for a
 * missing bank), then a trailer text. Port settings are four text fields, each ended by its own
 * separator byte, and field 3 carries the port control's sysexSizeMode in both directions.
 */
#include "synth/MidiCntrState.h"
#include "synth/FileMan.h"

using namespace juce;

namespace
{
    // A load keeps at most this many values and pads the array with "0" up to this count.
    constexpr int numLoadedSettings = 50;
    const char* const bankDataHeader  = "*Mopho  Data >";
    const char* const bankDataTrailer = "< Mopho  Data";
    // The end markers of port-settings fields 0 to 3, in order: a separator's index is its field's
    // index.
    constexpr uint8 portSeparators[4] = { 0x0f, 0x10, 0x11, 0x12 };

    // The text of bytes [from, to) of block, or the empty text for a range
    // that is empty, reversed or outside the block. The bytes are UTF-8; a
    // field that is not valid UTF-8 (a name written one byte per character)
    // is read one character per byte.
    String textBetween (const MemoryBlock& block, int from, int to)
    {
        from = jmax (0, from);
        to = jmin (to, (int) block.getSize());

        if (to <= from)
            return {};

        const auto* bytes = static_cast<const char*> (block.getData()) + from;
        const int size = to - from;

        if (CharPointer_UTF8::isValidString (bytes, size))
            return String::fromUTF8 (bytes, size);

        String text;
        text.preallocateBytes ((size_t) size * 2);

        for (int i = 0; i < size; ++i)
            text += String::charToString ((juce_wchar) (uint8) bytes[i]);

        return text;
    }
}

//==============================================================================
int MidiCntrState::settingIntValue (const String& text)
{
    // Counts the digits after any leading minus signs, since nine or fewer always fit an int. For
    // example, "  42x" keeps "42" and gives 42, while "-1234567890" has ten digits and gives 0.
    const auto digits = text.trimStart().trimCharactersAtStart ("-").initialSectionContainingOnly ("0123456789");
    return digits.length() <= 9 ? text.getIntValue() : 0;
}

void MidiCntrState::setDefaultSettings()
{
    // Nine leading defaults, with "0" for the rest. Slots 1 and 2 are where receiveGlobalDump
    // stores the scanned port indices.
    StringArray defaults { "3.0.0", "-1", "-1", "-1", "100", "0", "", "", "1" };

    while (defaults.size() < numLoadedSettings)
        defaults.add ("0");

    const ScopedLock sl (lock);
    settings = defaults;
}

String MidiCntrState::joinSettingsText (const StringArray& values)
{
    String text;

    // Every value gets both markers, empty ones included, so {"a", ""} becomes ^|a|^^||^.
    for (const auto& value : values)
        text << "^|" << value << "|^";

    return text;
}

StringArray MidiCntrState::splitSettingsText (const String& text)
{
    // Worked on as an array of code points, so a long text splits in one pass.
    const auto utf32 = text.toUTF32();
    const auto* chars = utf32.getAddress();
    const int length = (int) utf32.length();

    const auto find = [chars, length] (int from, juce_wchar first, juce_wchar second)
    {
        for (int i = from; i + 1 < length; ++i)
            if (chars[i] == first && chars[i + 1] == second)
                return i;

        return -1;
    };

    StringArray values;
    int j = 0, a = -1, e = -1;

    while (j < length)
    {
        // A marker found at or after j stays the first one there: searched again only once passed.
        if (a < j)
            a = find (j, '^', '|');

        if (e < j)
            e = find (j, '|', '^');

        // Stops as soon as either marker is missing after j, so text after the last complete pair
        // is ignored.
        if (a < 0 || e < 1)
            break;

        // Takes the text between ^| and |^, and gives the empty value unless the end marker lies
        // past the start marker's two characters. Tracing ^|a|^^||^: a=0 and e=3 give "a"; then
        // a=5 and e=7 give the empty value; then no ^| remains, so the split ends with two values.
        values.add (e > a + 2 ? String (CharPointer_UTF32 (chars + a + 2), CharPointer_UTF32 (chars + e))
                              : String());
        // Resumes at the end marker's ^, so that character can also start the next ^| when values
        // are not separated.
        j = e + 1;
    }

    return values;
}

String MidiCntrState::loadTextFile (const File& file)
{
    if (! file.existsAsFile())
        return {};

    const auto text = file.loadFileAsString();
    // Text under six characters counts as no content: splitSettingsText then finds no values, and
    // a load falls back to the defaults.
    return text.length() < 6 ? String() : text;
}

bool MidiCntrState::saveTextFile (const File& file, const String& text)
{
    const auto utf8 = text.replace ("\n", "\r\n").toStdString();
    return FileMan::replaceFileSafely (file, utf8.data(), utf8.size());
}

MemoryBlock MidiCntrState::readFile (const File& file)
{
    MemoryBlock block;

    if (file.existsAsFile())
        file.loadFileAsData (block);

    return block;
}

String MidiCntrState::getSetting (int slot) const
{
    const ScopedLock sl (lock);
    return settings[slot];
}

void MidiCntrState::setSetting (int slot, const String& value)
{
    const ScopedLock sl (lock);

    // A slot beyond the current size is ignored, not added.
    if (isPositiveAndBelow (slot, settings.size()))
        settings.set (slot, value);
}

StringArray MidiCntrState::copySettings() const
{
    const ScopedLock sl (lock);
    return settings;
}

bool MidiCntrState::loadOrSaveSettings (int mode)
{
    const auto file = FileMan::settingsFile();

    if (mode == 1)
    {
        // Values are copied under the lock; the file is written outside it.
        const ScopedLock fl (settingsFileLock);
        return saveTextFile (file, joinSettingsText (copySettings()));
    }

    // Only mode 0 (load) and mode 1 (save) exist; any other mode writes nothing and returns false.
    if (mode != 0)
        return false;

    bool written = true;

    // A first run writes the defaults at once, so the file exists on the next load.
    if (! file.existsAsFile())
    {
        setDefaultSettings();
        const ScopedLock fl (settingsFileLock);
        written = saveTextFile (file, joinSettingsText (copySettings()));
    }
    else
    {
        const auto values = splitSettingsText (loadTextFile (file));

        // Fewer than three values resets the settings to the defaults and raises settingsReset.
        // The file itself stays as it is until the next save.
        if (values.size() < 3)
        {
            setDefaultSettings();
            settingsReset = true;
        }
        else
        {
            StringArray loaded;

            for (int i = 0; i < jmin (values.size(), numLoadedSettings); ++i)
                loaded.add (values[i]);

            const ScopedLock sl (lock);
            settings = loaded;
        }
    }

    const ScopedLock sl (lock);

    while (settings.size() < numLoadedSettings)
        settings.add ("0");

    // Reflects only the default write for a missing file, so a load from an existing file returns
    // true.
    return written;
}

//==============================================================================
MemoryBlock MidiCntrState::makeBankDataImage() const
{
    MemoryBlock image;
    image.append (bankDataHeader, std::strlen (bankDataHeader));

    for (const auto& bank : synthBanks)
    {
        // A bank not created yet is written as bankSize zero bytes, so the banks after it keep
        // their places.
        if (bank != nullptr)
            bank->appendBankTo (image);
        else
            image.append (MemoryBlock ((size_t) ProgramLayout::bankSize, true).getData(), (size_t) ProgramLayout::bankSize);
    }

    image.append (bankDataTrailer, std::strlen (bankDataTrailer));
    return image;
}

bool MidiCntrState::saveBankDataFile()
{
    // Without bank 0, nothing is written.
    if (synthBanks[0] == nullptr)
        return false;

    const auto image = makeBankDataImage();
    return FileMan::replaceFileSafely (FileMan::bankDataFile(), image.getData(), image.getSize());
}

MemoryBlock MidiCntrState::loadBankDataFile()
{
    // Returns the raw bytes without checking the header or trailer; a missing file gives an empty
    // block.
    return readFile (FileMan::bankDataFile());
}

//==============================================================================
bool MidiCntrState::loadOrSavePortSettings (int mode)
{
    // With no port file, every mode writes the current port settings, which creates the file.
    if (! FileMan::portSettingsFile().existsAsFile())
        return savePortSettings();

    if (mode == 0)
    {
        loadPortSettings();
        return true;
    }

    return mode == 1 && savePortSettings();
}

void MidiCntrState::loadPortSettings()
{
    const auto bytes = readFile (FileMan::portSettingsFile());

    // A file of two bytes or fewer is replaced with the current settings instead of being parsed.
    if (bytes.getSize() <= 2)
    {
        savePortSettings();
        return;
    }

    // Positions of the last separator of each kind; 0 counts as absent.
    int p[4] = {};
    const auto* data = static_cast<const uint8*> (bytes.getData());

    // Keeps the last position of each separator. With the bytes A s0 B s1 C s2 2 s3, the positions
    // are 1, 3, 5 and 7, giving the fields "A", "B", "C" and "2".
    for (int i = 0; i < (int) bytes.getSize(); ++i)
        for (int k = 0; k < 4; ++k)
            if (data[i] == portSeparators[k])
                p[k] = i;

    if (p[0] > 0)
        portSettings.set (0, textBetween (bytes, 0, p[0]));

    // Fields 1 and 2 are read only when the third separator is present; the input name needs only
    // the first.
    if (p[2] > 0)
    {
        portSettings.set (1, textBetween (bytes, p[0] + 1, p[1]));
        portSettings.set (2, textBetween (bytes, p[1] + 1, p[2]));
    }

    // Field 3 falls back to "0" unless the file holds it.
    portSettings.set (3, "0");

    if (p[3] > 0)
    {
        const auto field = textBetween (bytes, p[2] + 1, p[3]);
        portSettings.set (3, field);

        // A stored 0 leaves the port control's sysexSizeMode unchanged.
        if (const int mode = settingIntValue (field); mode != 0 && portControl != nullptr)
            portControl->sysexSizeMode = mode;
    }
}

bool MidiCntrState::savePortSettings()
{
    // The live sysexSizeMode replaces whatever field 3 held.
    if (portControl != nullptr)
        portSettings.set (3, String (portControl->sysexSizeMode.load()));

    MemoryBlock bytes;

    // Every field is followed by its separator, even when empty, so loadPortSettings finds all
    // four.
    for (int k = 0; k < 4; ++k)
    {
        const auto utf8 = portSettings[k].toStdString();
        bytes.append (utf8.data(), utf8.size());
        bytes.append (&portSeparators[k], 1);
    }

    return FileMan::replaceFileSafely (FileMan::portSettingsFile(), bytes.getData(), bytes.getSize());
}
