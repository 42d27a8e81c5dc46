// Byte layout of one synth program (256-byte record), its 7-bit packed form,
// the edit-buffer SysEx dump and the factory bank image, as the plug-in reads
// them. Plain C++17, no JUCE, so the resource generator can build anywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace progfmt
{
constexpr int kRecordSize        = 256;   // one program, one byte per parameter
constexpr int kParamCount        = 200;   // bytes 0-199 have a parameter row
constexpr int kPackedSize        = 293;   // 36 groups of 8 + one group of 5
constexpr int kEditBufferDumpSize = 298;  // F0 01 25 03 + packed + F7
constexpr int kProgramsPerBank   = 128;
constexpr int kBankCount         = 3;     // banks A, B, C
constexpr int kBankSize          = kRecordSize * kProgramsPerBank;   // 32,768
constexpr int kMarkerLength      = 13;
constexpr int kFactoryImageSize  = 2 * kMarkerLength + kBankCount * kBankSize;  // 98,330

constexpr int kNameOffset     = 184;
constexpr int kNameLength     = 16;
constexpr int kCategoryOffset = 117;
constexpr int kStepOffset     = 120;      // track t, step s at 120 + 16(t-1) + (s-1)
constexpr int kCategoryCount  = 26;       // 0 = not assigned, 1-25 real categories

extern const char kFactoryHeader[];       // "Mopho  Data >"
extern const char kFactoryTrailer[];      // "< Mopho  Data"

using Record = std::array<std::uint8_t, kRecordSize>;
using Bytes  = std::vector<std::uint8_t>;

// Parameter byte offsets inside a Record (the ProgramParamIndex).
namespace P
{
enum : int
{
    Osc1Freq = 0, Osc1Fine, Osc1Shape, Osc1Glide, Osc1Kbd, Sub1,
    Osc2Freq = 6, Osc2Fine, Osc2Shape, Osc2Glide, Osc2Kbd, Sub2,
    Sync = 12, GlideMode, Slop, BendRange, KeyMode, OscMix, Noise, AudioIn,
    Cutoff = 20, Reso, FltKbd, FltAudioMod, Poles, FltEnvAmt, FltVel,
    FltDelay = 27, FltAttack, FltDecay, FltSustain, FltRelease,
    VcaLevel = 32, VcaEnvAmt, VcaVel,
    AmpDelay = 35, AmpAttack, AmpDecay, AmpSustain, AmpRelease,
    Volume = 40,
    Lfo1Freq = 41,                 // LFO n: freq, shape, amount, dest, key sync at 41 + 5(n-1)
    Env3Dest = 61, Env3Amt, Env3Vel, Env3Delay, Env3Attack, Env3Decay, Env3Sustain, Env3Release,
    Env3Repeat = 69,
    Mod1Src = 70,                  // mod slot n: source, amount, dest at 70 + 3(n-1)
    WheelAmt = 82, WheelDst, PressAmt, PressDst, BreathAmt, BreathDst,
    VeloAmt = 88, VeloDst, FootAmt, FootDst,
    PlayNote = 92, PlayVel, PlayMode,
    Tempo = 95, ClockDiv, ArpMode, ArpOn, SeqTrigger, SeqOn,
    Seq1Dst = 101, Seq2Dst, Seq3Dst, Seq4Dst,
    Knob1 = 105, Knob2, Knob3, Knob4
};
constexpr int lfo(int n, int field) { return Lfo1Freq + 5 * (n - 1) + field; }  // field 0-4
constexpr int mod(int n, int field) { return Mod1Src + 3 * (n - 1) + field; }   // field 0-2
constexpr int step(int track, int s) { return kStepOffset + 16 * (track - 1) + (s - 1); }
} // namespace P

// Largest value byte `index` may hold (the smallest is always 0). Bytes
// 200-255 have no parameter row; the generator keeps them 0.
int maxValue(int index);

// Name bytes 184-199: cut or padded with spaces to 16; codes outside 20-159
// become a space.
void writeName(Record& record, const std::string& name);
std::string readName(const Record& record);

// 7-bit packing: each group of 7 data bytes becomes a flag byte holding their
// top bits followed by the 7 bytes with bit 7 cleared; the last group has 4.
Bytes packRecord(const Record& record);
bool unpackRecord(const Bytes& packed, Record& out);   // false unless 293 bytes

Bytes makeEditBufferDump(const Record& record);        // 298 bytes

} // namespace progfmt
