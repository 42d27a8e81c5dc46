// vantorel_make_programs: writes the plug-in's embedded program data.
//
//   vantorel_make_programs <outdir> [--list]
//
//   <outdir>/DefaultProgramDump.syx  the init program as one edit-buffer dump (298 bytes)
//   <outdir>/FactoryBankImage.bin    "Mopho  Data >", banks A, B, C (128 programs each), "< Mopho  Data"
//
// Everything is checked before anything is written; on a failed check the
// program prints why and exits with 1 (2 for a usage error). --list prints
// every factory program with its bank slot and category.
#include "ProgramFormat.h"
#include "SoundTemplates.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace progfmt;

namespace
{
// checkFactoryImage rejects any other program count before it reads the image, so the bank and
// slot arithmetic only ever runs for exactly this many programs.
constexpr int kFactoryProgramCount = kBankCount * kProgramsPerBank;   // 384
// Only categories 1 to 25 are held to this minimum; category 0 is left out of the count check.
constexpr int kMinPerCategory = 3;

// Failures are collected instead of stopping at the first one, so main can report every problem in
// one run and write nothing if there is any.
struct Checker
{
    std::vector<std::string> errors;
    void fail(const std::string& what) { errors.push_back(what); }
};

// Range and layout rules every stored program follows.
void checkRecord(Checker& c, const Record& r, const std::string& who, int expectedCategory)
{
    // Each parameter byte is compared against its own maximum from maxValue.
    for (int i = 0; i < kParamCount; ++i)
        if (r[static_cast<size_t>(i)] > maxValue(i))
            c.fail(who + ": byte " + std::to_string(i) + " = " + std::to_string(r[static_cast<size_t>(i)])
                   + " above its maximum " + std::to_string(maxValue(i)));
    // The category byte is skipped here because it is checked against expectedCategory further
    // down.
    for (int i = 109; i <= 119; ++i)
        if (i != kCategoryOffset && r[static_cast<size_t>(i)] != 0)
            c.fail(who + ": reserved byte " + std::to_string(i) + " not 0");
    // Bytes after the parameters, up to the record size, must be zero.
    for (int i = kParamCount; i < kRecordSize; ++i)
        if (r[static_cast<size_t>(i)] != 0)
            c.fail(who + ": trailing byte " + std::to_string(i) + " not 0");
    if (r[kCategoryOffset] != expectedCategory)
        c.fail(who + ": category " + std::to_string(r[kCategoryOffset]) + ", expected " + std::to_string(expectedCategory));
    for (int i = 0; i < kNameLength; ++i)
    {
        const int ch = r[static_cast<size_t>(kNameOffset + i)];
        // A space (32) passes this test, so a name of only spaces is caught by the check below.
        if (ch < 32 || ch > 126)
            c.fail(who + ": name character " + std::to_string(i + 1) + " not printable ASCII");
    }
    // A name of only spaces gives npos here and counts as empty.
    if (readName(r).find_first_not_of(' ') == std::string::npos)
        c.fail(who + ": empty name");
}

// Checks the dump's size, framing bytes and 7-bit payload, and that the payload unpacks back to r.
void checkEditBufferDump(Checker& c, const Bytes& dump, const Record& r, const std::string& who)
{
    if (static_cast<int>(dump.size()) != kEditBufferDumpSize)
    {
        c.fail(who + ": dump is " + std::to_string(dump.size()) + " bytes");
        // Stops early, because the header and end-byte checks below would index past the end of a
        // short dump.
        return;
    }
    if (dump[0] != 0xF0 || dump[1] != 0x01 || dump[2] != 0x25 || dump[3] != 0x03 || dump.back() != 0xF7)
        c.fail(who + ": dump header or end byte wrong");
    // The payload lies between the four header bytes and the end byte.
    const Bytes packed(dump.begin() + 4, dump.end() - 1);
    for (auto b : packed)
        if (b & 0x80)
        {
            c.fail(who + ": packed data byte with bit 7 set");
            // One report per dump is enough, however many bytes have bit 7 set.
            break;
        }
    Record back {};
    // This round trip catches any disagreement between makeEditBufferDump and unpackRecord.
    if (!unpackRecord(packed, back) || back != r)
        c.fail(who + ": packed form does not unpack to the same record");
}

Bytes buildFactoryImage(const std::vector<sounds::FactoryProgram>& programs)
{
    // Programs are dealt to the banks in turn, so each bank gets a share of
    // every category, still grouped by category inside the bank.
    Bytes image(static_cast<size_t>(kFactoryImageSize), 0);
    std::memcpy(image.data(), kFactoryHeader, kMarkerLength);
    for (size_t i = 0; i < programs.size(); ++i)
    {
        // With three banks, program 0 goes to A0, 1 to B0, 2 to C0 and 3 to A1, so slot is the
        // round number.
        const size_t bank = i % kBankCount, slot = i / kBankCount;
        const size_t at = kMarkerLength + bank * kBankSize + slot * kRecordSize;
        std::memcpy(image.data() + at, programs[i].record.data(), kRecordSize);
    }
    // The trailer starts right after the last bank, which puts it in the image's final
    // kMarkerLength bytes.
    std::memcpy(image.data() + kMarkerLength + kBankCount * kBankSize, kFactoryTrailer, kMarkerLength);
    return image;
}

// Uses the same offset formula as buildFactoryImage and does no bounds check, so the caller must
// already have checked the image size.
Record recordAt(const Bytes& image, int bank, int slot)
{
    Record r {};
    const size_t at = static_cast<size_t>(kMarkerLength + bank * kBankSize + slot * kRecordSize);
    std::memcpy(r.data(), image.data() + at, kRecordSize);
    return r;
}

void checkFactoryImage(Checker& c, const Bytes& image, const std::vector<sounds::FactoryProgram>& programs)
{
    if (static_cast<int>(programs.size()) != kFactoryProgramCount)
    {
        c.fail("factory: " + std::to_string(programs.size()) + " programs instead of "
               + std::to_string(kFactoryProgramCount));
        // Returns here because the loop below indexes programs up to kFactoryProgramCount.
        return;
    }
    if (static_cast<int>(image.size()) != kFactoryImageSize)
    {
        c.fail("factory image is " + std::to_string(image.size()) + " bytes");
        // Returns here because recordAt would read past the end of a short image.
        return;
    }
    if (std::memcmp(image.data(), kFactoryHeader, kMarkerLength) != 0)
        c.fail("factory image header text wrong");
    if (std::memcmp(image.data() + image.size() - kMarkerLength, kFactoryTrailer, kMarkerLength) != 0)
        c.fail("factory image trailer text wrong");

    std::set<Record> records;
    std::set<std::string> names;
    int perCategory[kCategoryCount] = {};
    for (int i = 0; i < kFactoryProgramCount; ++i)
    {
        const auto& p = programs[static_cast<size_t>(i)];
        const int bank = i % kBankCount, slot = i / kBankCount;
        const Record r = recordAt(image, bank, slot);
        // A label such as "B5 'name'" for bank 1, slot 5, used in every message about this
        // program.
        const std::string who = std::string(1, static_cast<char>('A' + bank)) + std::to_string(slot) + " '" + p.name + "'";
        if (r != p.record)
            c.fail(who + ": image slot does not hold the program");
        if (p.category < 1 || p.category > 25)
            c.fail(who + ": category outside 1-25");
        checkRecord(c, r, who, p.category);
        checkEditBufferDump(c, makeEditBufferDump(r), r, who);
        // insert returns false when an identical record is already in the set, which marks a
        // byte-for-byte duplicate.
        if (!records.insert(r).second)
            c.fail(who + ": same bytes as another program");
        if (!names.insert(readName(r)).second)
            c.fail(who + ": name used twice");
        // This guard keeps the array index in range even after a category error has already been
        // reported.
        if (p.category >= 0 && p.category < kCategoryCount)
            ++perCategory[p.category];
    }
    // Starts at 1, so category 0 is never required to have programs.
    for (int cat = 1; cat < kCategoryCount; ++cat)
        if (perCategory[cat] < kMinPerCategory)
            c.fail(std::string("category ") + sounds::categoryName(cat) + " has only " + std::to_string(perCategory[cat])
                   + " programs");
}

bool writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The result is read after close so that a failed flush is reported too; a file that could not
    // be opened fails as well.
    return out.good();
}

void listPrograms(const std::vector<sounds::FactoryProgram>& programs)
{
    for (size_t i = 0; i < programs.size(); ++i)
        std::printf("%c%03zu  %-16s  %2d %s\n", static_cast<char>('A' + i % kBankCount), i / kBankCount,
                    readName(programs[i].record).c_str(), programs[i].category, sounds::categoryName(programs[i].category));
}

} // namespace

int main(int argc, char** argv)
{
    // --list is accepted only as the second argument, after outdir.
    const bool list = argc == 3 && std::strcmp(argv[2], "--list") == 0;
    if (argc != 2 && !list)
    {
        std::fprintf(stderr, "usage: %s <outdir> [--list]\n", argc > 0 ? argv[0] : "vantorel_make_programs");
        return 2;
    }

    try
    {
        // All building happens inside the try because makeFactoryPrograms throws when the sound
        // tables are inconsistent.
        const Record init = sounds::makeInitProgram();
        const Bytes dump = makeEditBufferDump(init);
        const auto programs = sounds::makeFactoryPrograms();
        const Bytes image = buildFactoryImage(programs);

        Checker c;
        checkRecord(c, init, "default program", 0);
        checkEditBufferDump(c, dump, init, "default program");
        checkFactoryImage(c, image, programs);
        if (!c.errors.empty())
        {
            for (const auto& e : c.errors)
                std::fprintf(stderr, "error: %s\n", e.c_str());
            std::fprintf(stderr, "%zu problem(s), nothing written\n", c.errors.size());
            return 1;
        }

        const std::filesystem::path outDir(argv[1]);
        std::error_code ec;
        // The error code is not checked here; a directory that cannot be created shows up as a
        // failed writeFile below.
        std::filesystem::create_directories(outDir, ec);
        const auto dumpPath = outDir / "DefaultProgramDump.syx";
        const auto imagePath = outDir / "FactoryBankImage.bin";
        // If the dump cannot be written, the image is not attempted; a failed image write can
        // leave the dump already written.
        if (!writeFile(dumpPath, dump) || !writeFile(imagePath, image))
        {
            std::fprintf(stderr, "error: cannot write into %s\n", outDir.string().c_str());
            return 1;
        }
        // The listing is printed only after both files have been written.
        if (list)
            listPrograms(programs);
        std::printf("wrote %s (%zu bytes)\n", dumpPath.string().c_str(), dump.size());
        std::printf("wrote %s (%zu bytes, %zu programs)\n", imagePath.string().c_str(), image.size(), programs.size());
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
