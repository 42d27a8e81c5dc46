// Factory sound design.
//
// Every factory program is built in layers on top of the init program:
//   init program -> category defaults -> sound template -> variation word -> small random detail
// A template is a named basic sound ("Saw Bass", "Glass Bells"); a variation
// word ("Fat", "Dark", "Glide", ...) both prefixes the name and changes the
// sound accordingly. Each category lists its templates and the words that suit
// it; programs are taken word by word (plain templates first) until the
// category has its planned number of programs. The small random detail comes
// from a fixed xorshift generator seeded with the program name, so the output
// is the same on every machine.
#include "SoundTemplates.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace sounds
{
using namespace progfmt;
using namespace progfmt::P;

namespace
{
// ---------------------------------------------------------------------------
// Value vocabulary

// Oscillator shapes: off, saw, triangle, saw+triangle, pulse of width 0-99.
enum : int { OFF = 0, SAW, TRI, SAWTRI };
// Pulse shapes follow the four fixed shapes, so width w is stored as 4 + w: PW(0) is 4, PW(20) is
// 24 and PW(99) is 103, the largest value maxValue allows for an oscillator shape byte; any wider
// pulse would make Sound::set throw.
constexpr int PW(int width) { return 4 + width; }
// The symmetric pulse: PW(50) = 54, used by the organ, clarinet, cowbell and square-wave
// templates.
constexpr int SQR = PW(50);

// Signed amounts are stored with 127 as zero.
constexpr int amt(int signedAmount) { return 127 + signedAmount; }

// LFO shapes.
enum : int { L_TRI = 0, L_RSAW, L_SAW, L_PULSE, L_RAND };

// LFO rates 151-166 follow the clock: cycle length in sequencer steps.
enum : int { SYNC_2ST = 157, SYNC_HALF = 161, SYNC_THIRD = 162, SYNC_QUARTER = 163, SYNC_SIXTH = 164, SYNC_EIGHTH = 165 };
// LFO rate bytes hold free-running rates 0-150 and clock-locked rates 151-166; changeLfoRates
// clamps each rate inside its own band, so a speed change never turns a free LFO into a synced one
// or back.
constexpr int kLastFreeRate = 150;
// Highest clock-locked rate, and also the largest value maxValue accepts for an LFO rate byte.
constexpr int kLastSyncRate = 166;

// Modulation destinations.
enum : int
{
    // Destination numbers are written unchanged into LFO, envelope 3, mod-slot and sequencer
    // destination bytes. maxValue caps those bytes at 46 (47 for sequencer tracks 2 and 4), so
    // D_Sub2 is the highest destination this file can write; gaps in the list are numbers this
    // file never names.
    D_Off = 0, D_Osc1Freq, D_Osc2Freq, D_OscAll, D_OscMix, D_Noise, D_Osc1PW, D_Osc2PW, D_OscAllPW,
    D_LowPass, D_Reso, D_AudioMod, D_Vca, D_Pan,
    D_Lfo1Freq = 14, D_Lfo1Amt = 19, D_Env1Amt = 24, D_Env2Amt, D_Env3Amt,
    D_Sub1 = 45, D_Sub2 = 46
};

// Modulation sources.
enum : int
{
    // Source numbers go into the mod-slot source bytes, which maxValue caps at 22; the init
    // program sets every slot to S_Off.
    S_Off = 0, S_Seq1, S_Seq2, S_Seq3, S_Seq4, S_Lfo1, S_Lfo2, S_Lfo3, S_Lfo4,
    S_FltEnv = 9, S_AmpEnv, S_Env3, S_Bend, S_ModWheel, S_Pressure, S_Breath,
    S_Velocity = 18, S_NoteNumber
};

// Arpeggiator modes 0-4 (up, down, up/down, assign, random), +5 two octaves, +10 three.
enum : int { ARP_UP = 0, ARP_UPDOWN = 2, ARP_2OCT_UP = 5, ARP_2OCT_UPDOWN = 7 };

// Clock divisions.
enum : int { DIV_8TH = 2, DIV_16TH = 6 };

// Key modes.
enum : int { KEY_LOW = 0, KEY_LAST = 4, KEY_LAST_RETRIG = 5 };

// ---------------------------------------------------------------------------
// Parameter lists

struct Set
{
    // Byte offset into the Record, normally a P:: name or a P::lfo, P::mod or P::step result;
    // Sound::set rejects anything from 200 up.
    int index;
    // Raw stored value, not a signed amount: templates pass signed amounts through amt(), so
    // amt(40) is stored as 167.
    int value;
};
using Sets = std::vector<Set>;

// Each macro expands to several brace-enclosed Set entries, so one call fills several rows of a
// Sets initializer list; all of them are undefined after the template table, so the short names
// cannot clash with code further down.
#define OSC1(freq, shape)               {Osc1Freq, freq}, {Osc1Shape, shape}
#define OSC2(freq, fine, shape)         {Osc2Freq, freq}, {Osc2Fine, fine}, {Osc2Shape, shape}
#define NO_OSC                          {Osc1Shape, OFF}, {Osc2Shape, OFF}
// The envelope amount is signed, so callers write amt(x) here; poles is 0 or 1, the most maxValue
// allows for that byte.
#define FILTER(cut, res, poles, envAmt) {Cutoff, cut}, {Reso, res}, {Poles, poles}, {FltEnvAmt, envAmt}
#define FENV(d, a, dec, s, r)           {FltDelay, d}, {FltAttack, a}, {FltDecay, dec}, {FltSustain, s}, {FltRelease, r}
#define AENV(d, a, dec, s, r)           {AmpDelay, d}, {AmpAttack, a}, {AmpDecay, dec}, {AmpSustain, s}, {AmpRelease, r}
// As in FENV and AENV, the five times run delay, attack, decay, sustain, release; Env3Vel and
// Env3Repeat keep whatever was set before.
#define ENV3(dst, amount, d, a, dec, s, r) \
    {Env3Dest, dst}, {Env3Amt, amount}, {Env3Delay, d}, {Env3Attack, a}, {Env3Decay, dec}, {Env3Sustain, s}, {Env3Release, r}
// Sets rate, shape, amount and destination of LFO n; its key-sync byte is left untouched and is
// turned on separately with LFO_KEYSYNC.
#define LFO(n, rate, shape, amount, dst) \
    {P::lfo(n, 0), rate}, {P::lfo(n, 1), shape}, {P::lfo(n, 2), amount}, {P::lfo(n, 3), dst}
#define LFO_KEYSYNC(n)                  {P::lfo(n, 4), 1}
// Turns the arpeggiator on together with its mode, clock division and tempo; the tempo byte
// accepts up to 250.
#define ARP(mode, div, bpm)             {ArpOn, 1}, {ArpMode, mode}, {ClockDiv, div}, {Tempo, bpm}

// ---------------------------------------------------------------------------
// Editable record with range checks

class Sound
{
public:
    // Holds its own copy of the starting record, so building one program never changes the init
    // record it came from.
    explicit Sound(const Record& start) : rec(start) {}

    // No range check here: callers pass only byte offsets inside the 256-byte record.
    int get(int i) const { return rec[static_cast<size_t>(i)]; }

    // Exact value from a table: out of range is a design error.
    void set(int i, int v)
    {
        // Both index and value are checked: byte 200 and up, a negative value, or one above
        // maxValue throws, for example 165 for Cutoff, whose maximum is 164. makeFactoryPrograms
        // catches the exception and adds the program name before rethrowing.
        if (i < 0 || i >= kParamCount || v < 0 || v > maxValue(i))
            throw std::runtime_error("value " + std::to_string(v) + " out of range for byte " + std::to_string(i));
        rec[static_cast<size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    // Entries are applied in list order, so when an index appears twice the later value wins; the
    // same rule lets a template's list override the category defaults applied before it.
    void apply(const Sets& sets)
    {
        for (const auto& s : sets)
            set(s.index, s.value);
    }

    // Relative changes stay inside the parameter's range.
    void put(int i, int v) { set(i, std::clamp(v, 0, maxValue(i))); }
    // add clamps through put instead of throwing: Cutoff 150 plus 22 becomes 164, and Cutoff 10
    // minus 24 becomes 0.
    void add(int i, int delta) { put(i, get(i) + delta); }
    // atMost and atLeast only move a value toward the bound; a value already on the right side
    // stays, for example Slop 5 under atLeast(Slop, 3).
    void atMost(int i, int v) { put(i, std::min(get(i), v)); }
    void atLeast(int i, int v) { put(i, std::max(get(i), v)); }

    // Signed amounts: widen or narrow the distance from zero (127), keeping the sign.
    void widen(int i, int delta) { add(i, get(i) >= 127 ? delta : -delta); }
    // Moves a signed amount toward zero (127) by delta but never past it: 140 narrowed by 20 stops
    // at 127, 100 narrowed by 20 becomes 120, and 127 stays 127.
    void narrow(int i, int delta)
    {
        const int v = get(i);
        put(i, v > 127 ? std::max(127, v - delta) : std::min(127, v + delta));
    }

    // A shape of OFF (0) silences the oscillator; every other shape value counts as on.
    bool osc1On() const { return get(Osc1Shape) != OFF; }
    bool osc2On() const { return get(Osc2Shape) != OFF; }
    // True when either the arpeggiator or the sequencer is switched on; Fast raises the tempo only
    // for such programs.
    bool clocked() const { return get(ArpOn) != 0 || get(SeqOn) != 0; }

    // Turns oscillator 2 on as a copy of oscillator 1 when it is off.
    void ensureOsc2()
    {
        // Only shape and coarse frequency are copied; Osc2Fine, glide and the other oscillator 2
        // bytes keep their values, and Fat and Wide then set the fine tune themselves. Nothing
        // happens when oscillator 1 is off too.
        if (!osc2On() && osc1On())
        {
            set(Osc2Shape, get(Osc1Shape));
            set(Osc2Freq, get(Osc1Freq));
        }
    }

    // First LFO that is not routed anywhere yet.
    int freeLfo() const
    {
        // An LFO counts as free only with amount 0 and destination D_Off. An LFO that is routed
        // but at amount 0, such as LFO 1 of Flute Lead, whose amount the wheel slot drives, counts
        // as taken.
        for (int n = 1; n <= 4; ++n)
            if (get(P::lfo(n, 2)) == 0 && get(P::lfo(n, 3)) == D_Off)
                return n;
        // Reached only when all four LFOs have an amount or a destination; the word that asked for
        // an LFO then fails for that program.
        throw std::runtime_error("no free LFO left");
    }

    // Returned by reference, so callers copy it before the Sound goes away, as makeInitProgram and
    // makeFactoryPrograms do.
    const Record& record() const { return rec; }

private:
    Record rec;
};

// ---------------------------------------------------------------------------
// Variation words

void vibrato(Sound& s)
{
    // An LFO already giving pitch vibrato (destination D_OscAll with amount above 0) is deepened
    // by 6 instead of adding a second one. Flute Lead's LFO 1 has amount 0, so it is not deepened;
    // being routed, it is not free either, so the new vibrato goes to LFO 2.
    for (int n = 1; n <= 4; ++n)
        if (s.get(P::lfo(n, 3)) == D_OscAll && s.get(P::lfo(n, 2)) > 0)
        {
            s.add(P::lfo(n, 2), 6);
            // Only the first matching LFO is deepened; a second one routed to pitch is left as it
            // is.
            return;
        }
    const int n = s.freeLfo();
    // Rate 82, triangle, amount 8 to both oscillators; the key-sync byte stays 0.
    s.apply({ LFO(n, 82, L_TRI, 8, D_OscAll) });
}

// Only LFOs with a nonzero amount are changed. Free rates move by freeStep and synced rates by
// syncStep, each clamped inside its band: with Fast, rate 140 becomes 150 rather than 165, and
// SYNC_QUARTER 163 becomes 165.
void changeLfoRates(Sound& s, int freeStep, int syncStep)
{
    for (int n = 1; n <= 4; ++n)
    {
        if (s.get(P::lfo(n, 2)) == 0)
            continue;
        const int rate = s.get(P::lfo(n, 0));
        if (rate <= kLastFreeRate)
            s.put(P::lfo(n, 0), std::clamp(rate + freeStep, 0, kLastFreeRate));
        else
            s.put(P::lfo(n, 0), std::clamp(rate + syncStep, kLastFreeRate + 1, kLastSyncRate));
    }
}

// Integer division keeps the octave block and replaces the direction: ARP_2OCT_UPDOWN (7) with
// direction 4 becomes 5 + 4 = 9, still two octaves.
void setArpDirection(Sound& s, int direction)   // 0-4 within the current octave range
{
    s.set(ArpMode, s.get(ArpMode) / 5 * 5 + direction);
}

// A variation pairs the word used in names and category lists with the function that changes the
// sound.
struct Variation
{
    const char* word;
    void (*apply)(Sound&);
};

// Fixed values go through set, which throws on an out-of-range table value, while relative changes
// use add, put, atMost or atLeast, which clamp. Order matters inside a word: Fat calls ensureOsc2
// before tuning oscillator 2, so a template with oscillator 2 off still gets a detuned second
// oscillator.
const Variation kVariations[] = {
    { "Fat", [](Sound& s) {
          s.ensureOsc2();
          s.set(Osc2Fine, 57);
          // Sub1 rises by 60 and is clamped to 127, but only when oscillator 1 plays: Round Bass's
          // Sub1 of 80 ends at 127.
          if (s.osc1On()) s.add(Sub1, 60);
          s.atLeast(Slop, 3);
          s.atLeast(OscMix, 50);
      } },
    { "Wide", [](Sound& s) {
          s.ensureOsc2();
          // Sets both fine tunes, 45 and 56, where Fat moves only oscillator 2.
          s.set(Osc1Fine, 45);
          s.set(Osc2Fine, 56);
          s.atLeast(Slop, 4);
          s.atLeast(OscMix, 50);
      } },
    { "Vintage", [](Sound& s) {
          s.set(Slop, 5);
          s.set(Osc1Fine, 48);
          if (s.osc2On()) s.set(Osc2Fine, 54);
          s.add(Cutoff, -6);
      } },
    { "Warm", [](Sound& s) {
          // Poles is written as 1 outright, so a template using 0 changes filter mode as well as
          // cutoff; oscillator 2's fine tune moves only when it plays.
          s.set(Poles, 1);
          s.add(Cutoff, -10);
          s.atLeast(Slop, 2);
          if (s.osc2On()) s.add(Osc2Fine, 3);
      } },
    { "Dark", [](Sound& s) {
          s.add(Cutoff, -24);
          // The filter envelope amount moves 20 toward zero whatever its sign, so amt(45) becomes
          // amt(25) and amt(0) stays.
          s.narrow(FltEnvAmt, 20);
      } },
    { "Bright", [](Sound& s) {
          s.add(Cutoff, 22);
          // Only a positive envelope amount (above 127) is widened; a negative or zero one is left
          // as it is.
          if (s.get(FltEnvAmt) > 127) s.add(FltEnvAmt, 12);
      } },
    { "Soft", [](Sound& s) {
          // Attack lengthens by 6 and the velocity amounts are fixed at 40, while cutoff,
          // resonance and filter envelope all come down, each stopping at 0 or at zero amount.
          s.add(AmpAttack, 6);
          s.set(FltVel, 40);
          s.set(VcaVel, 40);
          s.add(Cutoff, -12);
          s.add(Reso, -20);
          s.narrow(FltEnvAmt, 15);
      } },
    { "Hard", [](Sound& s) {
          s.set(AmpAttack, 0);
          s.set(FltAttack, 0);
          // widen adds on the sign side of 127: amt(40) becomes amt(65), amt(-10) becomes
          // amt(-35), and amt(0), counted as positive, becomes amt(25).
          s.widen(FltEnvAmt, 25);
          // Integer scaling to two thirds: a filter decay of 40 becomes 26, and 0 stays 0.
          s.put(FltDecay, s.get(FltDecay) * 2 / 3);
          s.atLeast(VcaVel, 50);
          s.add(Reso, 10);
      } },
    { "Punchy", [](Sound& s) {
          s.set(AmpAttack, 0);
          // atMost keeps a decay of 0, so the next line gives such a template decay 30; any other
          // decay ends between 1 and 30.
          s.atMost(FltDecay, 30);
          if (s.get(FltDecay) == 0) s.set(FltDecay, 30);
          s.set(FltSustain, 0);
          s.widen(FltEnvAmt, 30);
          // An amp decay of 0 becomes 40; any other is capped at 45. With sustain then at most 96,
          // Sub Bass's AENV(0, 0, 0, 127, 12) ends with decay 40 and sustain 96.
          s.set(AmpDecay, s.get(AmpDecay) == 0 ? 40 : std::min(s.get(AmpDecay), 45));
          s.atMost(AmpSustain, 96);
      } },
    { "Velo", [](Sound& s) {
          // Both velocity amounts are set outright, replacing any template value, higher or lower.
          s.set(VcaVel, 90);
          s.set(FltVel, 70);
      } },
    { "Dirty", [](Sound& s) {
          s.add(FltAudioMod, 45);
          s.add(Reso, 15);
      } },
    { "Slow", [](Sound& s) {
          // Additions clamp at 127, so a template attack of 100 ends at 127 rather than 135.
          s.add(AmpAttack, 35);
          s.add(FltAttack, 30);
          s.add(AmpRelease, 25);
      } },
    { "Long", [](Sound& s) {
          s.add(AmpRelease, 35);
          s.add(AmpDecay, 30);
          s.add(FltDecay, 30);
          s.add(FltRelease, 30);
      } },
    { "Tight", [](Sound& s) {
          // Scales amp decay, amp release and filter decay to three fifths and envelope 3 decay to
          // four fifths, rounding down: an amp decay of 42 becomes 25, and an envelope 3 decay of
          // 22 becomes 17.
          s.put(AmpDecay, s.get(AmpDecay) * 3 / 5);
          s.put(AmpRelease, s.get(AmpRelease) * 3 / 5);
          s.put(FltDecay, s.get(FltDecay) * 3 / 5);
          s.put(Env3Decay, s.get(Env3Decay) * 4 / 5);
      } },
    { "Glide", [](Sound& s) {
          // Glide time 45 on both oscillators together with last-note key mode, which overrides
          // the category default, KEY_LOW in the bass categories.
          s.set(Osc1Glide, 45);
          s.set(Osc2Glide, 45);
          s.set(KeyMode, KEY_LAST);
      } },
    { "Vibrato", vibrato },
    { "Octave", [](Sound& s) {
          s.ensureOsc2();
          // put clamps to 120, the largest oscillator frequency: oscillator 1 at 36 gives
          // oscillator 2 at 48, and at 115 it would give 120.
          s.put(Osc2Freq, s.get(Osc1Freq) + 12);
          s.atLeast(OscMix, 50);
      } },
    { "Fifth", [](Sound& s) {
          s.ensureOsc2();
          // Seven steps up, clamped the same way: 24 becomes 31, 36 becomes 43.
          s.put(Osc2Freq, s.get(Osc1Freq) + 7);
          s.atLeast(OscMix, 50);
      } },
    { "Deep", [](Sound& s) {
          // The guard keeps a frequency below 12 unchanged instead of letting add clamp it to 0,
          // so a frequency of 5 stays 5 rather than becoming 0.
          if (s.get(Osc1Freq) >= 12) s.add(Osc1Freq, -12);
          if (s.osc2On() && s.get(Osc2Freq) >= 12) s.add(Osc2Freq, -12);
          s.add(Cutoff, -12);
          if (s.osc1On()) s.add(Sub1, 40);
      } },
    { "Wobble", [](Sound& s) {
          // Takes the first free LFO, so a template with all four in use makes this word throw;
          // the LFO is clock-locked at SYNC_2ST, triangle, amount 70 to the low-pass filter, with
          // key sync on.
          const int n = s.freeLfo();
          s.apply({ LFO(n, SYNC_2ST, L_TRI, 70, D_LowPass), LFO_KEYSYNC(n) });
          s.add(Cutoff, -10);
      } },
    { "Metal", [](Sound& s) {
          s.add(FltAudioMod, 40);
          if (s.osc2On()) s.add(Osc2Fine, 9);
      } },
    { "Fast", [](Sound& s) {
          // Tempo rises by 30 only when the arpeggiator or sequencer is on, clamped at 250; LFO
          // rates rise by 25 when free or 2 when synced; envelope 3 decay shortens to two thirds
          // only when it repeats, as in Clap and Zapper.
          if (s.clocked()) s.add(Tempo, 30);
          changeLfoRates(s, 25, 2);
          if (s.get(Env3Repeat) != 0) s.put(Env3Decay, s.get(Env3Decay) * 2 / 3);
      } },
    { "Random", [](Sound& s) { setArpDirection(s, 4); } },
    { "Down",   [](Sound& s) { setArpDirection(s, 1); } },
    { "Climb",  [](Sound& s) { s.set(ArpMode, s.get(ArpMode) % 5 + 10); } },
};

// Linear search by exact, case-sensitive match. A word in a category list with no entry here
// throws, and makeFactoryPrograms turns that into an error naming the program.
const Variation& findVariation(const std::string& word)
{
    for (const auto& v : kVariations)
        if (word == v.word)
            return v;
    // Reached only for a word that matches none of the entries above.
    throw std::runtime_error("unknown variation word '" + word + "'");
}

// ---------------------------------------------------------------------------
// Sequencer patterns: track 1 pitch in semitones above the oscillator pitch
// (REST = silent step), track 2 filter offset, track 3 filter-envelope accent.
// The sequencer moves the oscillators two steps per semitone.

enum : int { REST = -1, kRestValue = 127 };   // 127: only track 1 knows rests

// One 16-step bar for three sequencer tracks; values are given in pattern units and converted by
// applyPattern.
struct Pattern
{
    int pitch[16];
    int filter[16];
    int accent[16];
};

// Template::pattern indexes this array directly, so reordering it changes which templates get
// which line; the templates use 0 to 5.
const Pattern kPatterns[] = {
    // 0: acid line
    { { 0, 0, 12, 0, 3, 0, 15, REST, 0, 7, 0, 10, 0, 12, 3, 5 },
      { 40, 10, 80, 20, 50, 10, 90, 0, 30, 60, 10, 70, 20, 100, 40, 60 },
      { 100, 0, 60, 0, 80, 0, 100, 0, 40, 90, 0, 70, 0, 100, 50, 30 } },
    // 1: root-fifth-octave bass line
    { { 0, 0, 7, 0, 12, 0, 7, 0, 0, 0, 5, 0, 10, 0, 7, 5 },
      { 60, 20, 40, 20, 80, 20, 40, 20, 60, 20, 40, 20, 90, 30, 50, 30 },
      { 90, 30, 60, 30, 90, 30, 60, 30, 90, 30, 60, 30, 100, 40, 70, 40 } },
    // 2: minor arpeggio, filter opening across the bar
    { { 0, 3, 7, 12, 15, 12, 7, 3, 0, 3, 7, 12, 19, 15, 12, 7 },
      { 0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105 },
      { 80, 40, 60, 40, 80, 40, 60, 40, 80, 40, 60, 40, 100, 50, 70, 50 } },
    // 3: octave bounce
    { { 0, 12, 0, 12, 0, 12, 10, 12, 0, 12, 0, 12, 3, 15, 7, 19 },
      { 20, 70, 20, 70, 20, 70, 40, 70, 20, 70, 20, 70, 30, 90, 50, 110 },
      { 100, 20, 60, 20, 100, 20, 60, 20, 100, 20, 60, 20, 100, 40, 80, 60 } },
    // 4: sparse techno stab
    { { 0, REST, 0, 0, REST, 0, 12, REST, 0, REST, 0, 3, REST, 0, 10, REST },
      { 50, 0, 30, 70, 0, 40, 90, 0, 50, 0, 30, 80, 0, 40, 100, 0 },
      { 110, 0, 40, 80, 0, 60, 100, 0, 110, 0, 40, 90, 0, 60, 120, 0 } },
    // 5: filter stepper with a few octave lifts
    { { 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0 },
      { 0, 60, 20, 100, 10, 80, 30, 120, 0, 60, 20, 100, 40, 90, 10, 110 },
      { 60, 0, 30, 0, 60, 0, 30, 0, 60, 0, 30, 0, 90, 0, 40, 0 } },
};

// Turns the sequencer on and routes tracks 1-3 to oscillator pitch, low-pass filter and filter
// envelope amount, then writes all 64 step bytes. Track 4 is cleared to 0, so no template value
// survives there.
void applyPattern(Sound& s, const Pattern& p)
{
    s.apply({ { SeqOn, 1 }, { SeqTrigger, 0 },
              { Seq1Dst, D_OscAll }, { Seq2Dst, D_LowPass }, { Seq3Dst, D_Env1Amt }, { Seq4Dst, D_Off } });
    for (int i = 0; i < 16; ++i)
    {
        // Pitch is doubled into sequencer units and a REST becomes 127: 19 is stored as 38. Track
        // 1 accepts up to 127, so a pitch above 63 would make set throw; tracks 2-4 accept up to
        // 126, and every filter and accent value here stays below that.
        s.set(P::step(1, i + 1), p.pitch[i] == REST ? kRestValue : 2 * p.pitch[i]);
        s.set(P::step(2, i + 1), p.filter[i]);
        s.set(P::step(3, i + 1), p.accent[i]);
        s.set(P::step(4, i + 1), 0);
    }
}

// ---------------------------------------------------------------------------
// Categories and templates

struct Category
{
    // Category number: written to the record's category byte, matched against Template::category,
    // and used as the index into kCategoryNames.
    int code;
    const char* name;
    // makeFactoryPrograms stops taking programs once this is reached and throws if it is never
    // reached.
    int count;                       // programs made for this category
    // Written to Knob1-Knob4 as byte offsets, so each must be a parameter number no higher than
    // 199, the knob bytes' maximum.
    int knobs[4];                    // parameters on the four assignable knobs
    // The list order is the order in which programs are made; a word with no Variation entry
    // throws.
    std::vector<std::string> words;  // "" = the plain template
    // Applied after the knobs and before the template, so any template entry for the same byte
    // wins: Acid Bass sets KEY_LAST over the Res Bass default KEY_LOW.
    Sets defaults;
};

struct Template
{
    // Category code this template belongs to; a template whose code no category has is never used.
    int category;
    const char* name;
    Sets sets;
    int pattern = -1;                // sequencer pattern, -1 = none
};

// Indexed by category code, 0 to 25; categoryName returns an empty string outside that range.
const char* const kCategoryNames[kCategoryCount] = {
    "- Not Assigned -", "Keys", "Organs", "Strings", "Soft Lead", "Bright Lead", "Res Lead", "Sync",
    "Soft Bass", "Bright Bass", "Res Bass", "Sub Bass", "Brass", "Instruments", "Evolution", "Motion",
    "Synth", "Vox", "Bells", "Harmonics", "Sequence", "Percussion", "Noise", "Sound FX", "Pads", "Arpeggiator"
};

// Built once, on the first call, as a function-local static. The planned counts add up to 384,
// which equals kBankCount × kProgramsPerBank (3 × 128).
const std::vector<Category>& categories()
{
    // Categories are listed in code order, so the programs come out grouped by category in this
    // order.
    static const std::vector<Category> table = {
        { 1, "Keys", 16, { Cutoff, FltDecay, AmpDecay, VcaVel },
          { "", "Soft", "Bright", "Warm", "Velo", "Dark", "Vintage" }, { { KeyMode, KEY_LAST_RETRIG } } },
        { 2, "Organs", 12, { Cutoff, OscMix, Sub1, P::lfo(1, 2) },
          { "", "Bright", "Soft", "Vibrato", "Dirty" }, { { KeyMode, KEY_LAST } } },
        { 3, "Strings", 14, { Cutoff, AmpAttack, AmpRelease, P::lfo(1, 2) },
          { "", "Slow", "Warm", "Bright", "Dark", "Long" }, { { KeyMode, KEY_LAST } } },
        { 4, "Soft Lead", 16, { Cutoff, Reso, Osc1Glide, P::lfo(1, 2) },
          { "", "Glide", "Vibrato", "Warm", "Soft", "Slow" }, { { KeyMode, KEY_LAST } } },
        { 5, "Bright Lead", 18, { Cutoff, Reso, FltEnvAmt, Osc1Glide },
          { "", "Fat", "Glide", "Vibrato", "Octave", "Fifth", "Wide" }, { { KeyMode, KEY_LAST } } },
        { 6, "Res Lead", 16, { Cutoff, Reso, FltEnvAmt, FltDecay },
          { "", "Glide", "Dark", "Bright", "Wobble", "Fat" }, { { KeyMode, KEY_LAST } } },
        { 7, "Sync", 16, { Osc2Freq, Env3Amt, Cutoff, Env3Decay },
          { "", "Hard", "Fat", "Glide", "Slow", "Dark" }, { { KeyMode, KEY_LAST } } },
        { 8, "Soft Bass", 18, { Cutoff, Reso, FltEnvAmt, Sub1 },
          { "", "Deep", "Soft", "Warm", "Fat", "Glide" }, { { KeyMode, KEY_LOW } } },
        { 9, "Bright Bass", 18, { Cutoff, Reso, FltEnvAmt, FltDecay },
          { "", "Fat", "Hard", "Bright", "Octave", "Dirty", "Velo" }, { { KeyMode, KEY_LOW } } },
        { 10, "Res Bass", 16, { Cutoff, Reso, FltEnvAmt, FltDecay },
          { "", "Dark", "Glide", "Hard", "Wobble", "Fat" }, { { KeyMode, KEY_LOW } } },
        { 11, "Sub Bass", 14, { Cutoff, Sub1, AmpDecay, AmpRelease },
          { "", "Soft", "Warm", "Punchy", "Long", "Glide" }, { { KeyMode, KEY_LOW } } },
        { 12, "Brass", 14, { Cutoff, FltEnvAmt, FltAttack, AmpAttack },
          { "", "Soft", "Bright", "Fat", "Slow", "Warm" }, { { KeyMode, KEY_LAST } } },
        { 13, "Instruments", 16, { Cutoff, P::lfo(1, 2), AmpAttack, Noise },
          { "", "Soft", "Bright", "Vibrato" }, { { KeyMode, KEY_LAST } } },
        { 14, "Evolution", 14, { P::lfo(1, 0), P::lfo(2, 0), Cutoff, AmpAttack },
          { "", "Dark", "Bright", "Deep", "Long" }, { { KeyMode, KEY_LAST } } },
        { 15, "Motion", 14, { Tempo, Cutoff, Reso, P::lfo(2, 0) },
          { "", "Fast", "Dark", "Bright" }, { { KeyMode, KEY_LAST }, { Tempo, 120 } } },
        { 16, "Synth", 16, { Cutoff, Reso, FltEnvAmt, OscMix },
          { "", "Fat", "Bright", "Dark", "Vintage" }, { { KeyMode, KEY_LAST_RETRIG } } },
        { 17, "Vox", 12, { Cutoff, Reso, P::lfo(1, 2), AmpAttack },
          { "", "Soft", "Dark", "Slow" }, { { KeyMode, KEY_LAST } } },
        { 18, "Bells", 14, { Cutoff, FltAudioMod, AmpDecay, AmpRelease },
          { "", "Soft", "Bright", "Long", "Metal" }, { { KeyMode, KEY_LAST_RETRIG } } },
        { 19, "Harmonics", 12, { Osc2Freq, FltAudioMod, Reso, Cutoff },
          { "", "Dark", "Slow", "Bright" }, { { KeyMode, KEY_LAST } } },
        { 20, "Sequence", 18, { Tempo, Cutoff, Reso, ClockDiv },
          { "", "Fast", "Dark", "Bright" }, { { KeyMode, KEY_LAST }, { Tempo, 120 }, { ClockDiv, DIV_16TH } } },
        { 21, "Percussion", 18, { Cutoff, AmpDecay, Env3Decay, Noise },
          { "", "Tight", "Deep" }, { { KeyMode, KEY_LAST_RETRIG }, { VcaVel, 60 } } },
        { 22, "Noise", 12, { Cutoff, Reso, P::lfo(1, 0), AmpAttack },
          { "", "Dark", "Slow" }, { { KeyMode, KEY_LAST } } },
        { 23, "Sound FX", 16, { P::lfo(1, 0), Env3Amt, Env3Decay, Cutoff },
          { "", "Deep", "Fast" }, { { KeyMode, KEY_LAST_RETRIG } } },
        { 24, "Pads", 18, { Cutoff, AmpAttack, AmpRelease, Reso },
          { "", "Soft", "Wide", "Bright", "Slow", "Long" }, { { KeyMode, KEY_LAST }, { Volume, 11 } } },
        { 25, "Arpeggiator", 16, { Tempo, ArpMode, Cutoff, FltDecay },
          { "", "Random", "Down", "Climb", "Fast" }, { { KeyMode, KEY_LAST_RETRIG } } },
    };
    return table;
}

// For each word, templates are tried in this table's order, so when the planned count runs out on
// a later word, only the first templates of the category receive it.
const std::vector<Template>& templates()
{
    static const std::vector<Template> table = {
        // --- Keys
        { 1, "E-Piano", { OSC1(36, TRI), OSC2(48, 52, PW(20)), { OscMix, 40 }, FILTER(70, 0, 1, amt(40)), { FltKbd, 80 },
                          FENV(0, 0, 60, 20, 40), AENV(0, 0, 78, 0, 50), { VcaVel, 60 }, { FltVel, 40 } } },
        { 1, "Clav", { OSC1(36, PW(12)), OSC2(36, 53, PW(30)), { OscMix, 50 }, FILTER(60, 35, 0, amt(60)), { FltKbd, 90 },
                       FENV(0, 0, 34, 12, 20), AENV(0, 0, 52, 0, 22), { VcaVel, 70 }, { FltVel, 60 } } },
        { 1, "Cembalo", { OSC1(36, SAW), OSC2(48, 50, PW(10)), { OscMix, 60 }, FILTER(88, 10, 0, amt(40)), { FltKbd, 100 },
                          FENV(0, 0, 40, 20, 30), AENV(0, 0, 62, 0, 44), { VcaVel, 30 } } },
        { 1, "Synth Keys", { OSC1(36, SAW), OSC2(36, 54, PW(40)), { OscMix, 64 }, FILTER(55, 20, 1, amt(55)), { FltKbd, 64 },
                             FENV(0, 0, 56, 30, 40), AENV(0, 0, 70, 40, 40), { VcaVel, 50 } } },

        // --- Organs: gate envelopes, square waves in octaves and fifths
        { 2, "Organ", { OSC1(24, SQR), OSC2(36, 50, SQR), { Sub1, 70 }, { OscMix, 50 }, FILTER(120, 0, 1, amt(0)), { FltKbd, 100 },
                        AENV(0, 0, 0, 127, 8) } },
        { 2, "Perc Organ", { OSC1(24, SQR), OSC2(43, 50, SQR), { Sub1, 50 }, { OscMix, 45 }, FILTER(70, 5, 1, amt(50)), { FltKbd, 100 },
                             FENV(0, 0, 30, 0, 10), AENV(0, 0, 0, 127, 8) } },
        { 2, "Rock Organ", { OSC1(24, PW(45)), OSC2(36, 51, SQR), { Sub1, 80 }, { OscMix, 55 }, FILTER(110, 10, 1, amt(0)),
                             { FltAudioMod, 25 }, AENV(0, 0, 0, 127, 10),
                             LFO(1, 104, L_TRI, 12, D_OscAllPW), LFO(2, 100, L_TRI, 8, D_Vca) } },
        { 2, "Reed Organ", { OSC1(24, PW(20)), OSC2(36, 52, SAW), { OscMix, 40 }, FILTER(80, 15, 0, amt(0)), AENV(0, 6, 0, 127, 14) } },

        // --- Strings: slow attacks, detuning, gentle vibrato
        { 3, "Strings", { OSC1(24, SAW), OSC2(24, 56, SAW), { OscMix, 64 }, { Slop, 3 }, FILTER(85, 5, 1, amt(20)), { FltKbd, 60 },
                          FENV(0, 60, 80, 90, 60), AENV(0, 50, 0, 127, 60), LFO(1, 78, L_TRI, 3, D_OscAll) } },
        { 3, "Ensemble", { OSC1(24, PW(30)), OSC2(24, 55, PW(40)), { OscMix, 64 }, { Slop, 2 }, FILTER(80, 0, 1, amt(15)),
                           FENV(0, 70, 80, 100, 70), AENV(0, 44, 0, 127, 66),
                           LFO(1, 76, L_TRI, 2, D_OscAll), LFO(2, 38, L_TRI, 35, D_OscAllPW) } },
        { 3, "Cello", { OSC1(12, SAW), OSC2(12, 53, PW(25)), { OscMix, 40 }, FILTER(62, 15, 1, amt(25)), { FltKbd, 70 },
                        FENV(0, 35, 70, 80, 40), AENV(0, 30, 0, 127, 40), LFO(1, 80, L_TRI, 5, D_OscAll) } },
        { 3, "Violin", { OSC1(36, SAW), OSC2(36, 52, PW(15)), { OscMix, 35 }, FILTER(90, 22, 0, amt(20)), { FltKbd, 80 },
                         FENV(0, 25, 60, 90, 35), AENV(0, 24, 0, 127, 38), LFO(1, 84, L_TRI, 6, D_OscAll) } },

        // --- Soft leads
        { 4, "Flute Lead", { OSC1(36, TRI), OSC2(48, 50, TRI), { OscMix, 25 }, { Noise, 12 }, FILTER(85, 0, 0, amt(15)),
                             FENV(0, 10, 50, 90, 30), AENV(0, 10, 0, 127, 28),
                             LFO(1, 84, L_TRI, 0, D_OscAll), { WheelAmt, amt(60) }, { WheelDst, D_Lfo1Amt } } },
        { 4, "Sine Lead", { OSC1(36, TRI), OSC2(36, 51, TRI), { OscMix, 64 }, FILTER(58, 0, 1, amt(0)), { FltKbd, 127 },
                            AENV(0, 4, 0, 127, 30) } },
        { 4, "Mellow Lead", { OSC1(36, SAWTRI), OSC2(24, 50, TRI), { OscMix, 45 }, FILTER(70, 10, 1, amt(25)), { FltKbd, 90 },
                              FENV(0, 8, 60, 60, 30), AENV(0, 6, 0, 127, 30) } },
        { 4, "Ocarina", { OSC1(48, TRI), OSC2(48, 50, OFF), { Noise, 6 }, FILTER(75, 20, 0, amt(10)), AENV(0, 8, 0, 127, 20),
                          LFO(1, 82, L_TRI, 4, D_OscAll) } },

        // --- Bright leads
        { 5, "Saw Lead", { OSC1(36, SAW), OSC2(36, 53, SAW), { OscMix, 64 }, FILTER(120, 10, 1, amt(30)), { FltKbd, 64 },
                           FENV(0, 0, 60, 80, 30), AENV(0, 0, 0, 127, 25) } },
        { 5, "Square Lead", { OSC1(36, SQR), OSC2(48, 50, SQR), { OscMix, 40 }, FILTER(115, 5, 1, amt(25)),
                              FENV(0, 0, 50, 90, 30), AENV(0, 0, 0, 127, 24) } },
        { 5, "Hard Lead", { OSC1(36, SAW), OSC2(43, 50, PW(30)), { OscMix, 50 }, FILTER(110, 25, 1, amt(40)), { FltAudioMod, 20 },
                            FENV(0, 0, 40, 70, 20), AENV(0, 0, 0, 127, 18), { VcaVel, 40 } } },
        { 5, "Pulse Lead", { OSC1(36, PW(16)), OSC2(36, 52, PW(24)), { OscMix, 64 }, FILTER(118, 8, 0, amt(20)),
                             FENV(0, 0, 55, 90, 28), AENV(0, 0, 0, 127, 22) } },

        // --- Resonant leads
        { 6, "Reso Lead", { OSC1(36, SAW), OSC2(36, 52, SAW), { OscMix, 50 }, FILTER(60, 100, 1, amt(45)), { FltKbd, 100 },
                            FENV(0, 0, 55, 60, 30), AENV(0, 0, 0, 127, 26), { Volume, 9 } } },
        { 6, "Squelch Lead", { OSC1(36, SQR), OSC2(24, 50, SAW), { OscMix, 30 }, FILTER(45, 110, 1, amt(60)), { FltKbd, 90 },
                               FENV(0, 0, 40, 20, 20), AENV(0, 0, 0, 127, 20), { Volume, 9 } } },
        { 6, "Whine Lead", { OSC1(36, SAW), OSC2(48, 50, OFF), FILTER(75, 95, 0, amt(20)), { FltKbd, 110 },
                             FENV(0, 20, 60, 80, 40), AENV(0, 4, 0, 127, 30), LFO(1, 12, L_TRI, 20, D_LowPass), { Volume, 9 } } },
        { 6, "Peak Lead", { OSC1(36, SAWTRI), OSC2(36, 48, PW(40)), { OscMix, 64 }, FILTER(68, 88, 1, amt(35)), { FltKbd, 100 },
                            FENV(0, 6, 70, 50, 30), AENV(0, 2, 0, 127, 28), { FltVel, 50 } } },

        // --- Sync: oscillator 2 follows oscillator 1, its pitch swept for the tearing sound
        { 7, "Sync Lead", { { Sync, 1 }, OSC1(36, SAW), OSC2(50, 50, SAW), { OscMix, 100 }, FILTER(115, 10, 1, amt(20)),
                            FENV(0, 0, 60, 80, 30), AENV(0, 0, 0, 127, 24), ENV3(D_Osc2Freq, amt(50), 0, 0, 60, 20, 30) } },
        { 7, "Sync Sweep", { { Sync, 1 }, OSC1(24, SAW), OSC2(40, 50, SAW), { OscMix, 110 }, FILTER(110, 15, 1, amt(10)),
                             AENV(0, 10, 0, 127, 40), LFO(1, 18, L_TRI, 45, D_Osc2Freq) } },
        { 7, "Sync Brass", { { Sync, 1 }, OSC1(24, SAW), OSC2(38, 50, SAW), { OscMix, 90 }, FILTER(60, 10, 1, amt(50)),
                             FENV(0, 18, 60, 70, 35), AENV(0, 8, 40, 110, 30), ENV3(D_Osc2Freq, amt(35), 0, 18, 60, 40, 30) } },
        { 7, "Sync Bass", { { Sync, 1 }, OSC1(12, SAW), OSC2(28, 50, SAW), { OscMix, 90 }, { Sub1, 60 }, FILTER(80, 10, 1, amt(40)),
                            FENV(0, 0, 35, 30, 20), AENV(0, 0, 50, 100, 14), ENV3(D_Osc2Freq, amt(40), 0, 0, 40, 10, 20) } },

        // --- Soft basses
        { 8, "Round Bass", { OSC1(12, TRI), OSC2(12, 50, SQR), { OscMix, 30 }, { Sub1, 80 }, FILTER(50, 0, 1, amt(20)), { FltKbd, 40 },
                             FENV(0, 0, 50, 30, 20), AENV(0, 0, 60, 90, 15) } },
        { 8, "Sine Bass", { OSC1(12, TRI), OSC2(12, 50, TRI), { OscMix, 0 }, FILTER(40, 0, 1, amt(0)), AENV(0, 0, 0, 127, 12),
                            { Volume, 11 } } },
        { 8, "Mellow Bass", { OSC1(12, SAW), OSC2(0, 50, SQR), { OscMix, 40 }, FILTER(38, 5, 1, amt(25)), { FltKbd, 40 },
                              FENV(0, 0, 45, 40, 20), AENV(0, 0, 50, 110, 14) } },
        { 8, "Finger Bass", { OSC1(12, TRI), OSC2(12, 52, PW(30)), { OscMix, 45 }, FILTER(45, 10, 1, amt(35)),
                              FENV(0, 0, 30, 10, 16), AENV(0, 0, 55, 40, 14), { VcaVel, 50 }, { FltVel, 40 } } },

        // --- Bright basses
        { 9, "Saw Bass", { OSC1(12, SAW), OSC2(12, 53, SAW), { OscMix, 64 }, FILTER(70, 15, 1, amt(45)), { FltKbd, 50 },
                           FENV(0, 0, 40, 30, 20), AENV(0, 0, 50, 100, 12) } },
        { 9, "Pulse Bass", { OSC1(12, PW(30)), OSC2(0, 50, SQR), { OscMix, 50 }, FILTER(65, 12, 1, amt(50)),
                             FENV(0, 0, 38, 25, 18), AENV(0, 0, 50, 100, 12) } },
        { 9, "Punch Bass", { OSC1(12, SAW), OSC2(12, 51, SQR), { OscMix, 40 }, { Sub1, 60 }, FILTER(55, 10, 1, amt(60)),
                             FENV(0, 0, 25, 10, 14), AENV(0, 0, 40, 80, 12), { VcaVel, 40 } } },
        { 9, "Pick Bass", { OSC1(12, SAW), OSC2(24, 50, PW(20)), { OscMix, 35 }, FILTER(75, 18, 0, amt(50)), { FltKbd, 70 },
                            FENV(0, 0, 28, 20, 16), AENV(0, 0, 48, 30, 14), { VcaVel, 55 } } },

        // --- Resonant basses
        { 10, "Acid Bass", { OSC1(12, SAW), OSC2(12, 50, OFF), FILTER(40, 105, 1, amt(60)), { FltKbd, 40 },
                             FENV(0, 0, 35, 0, 20), AENV(0, 0, 55, 90, 10), { Osc1Glide, 20 }, { Osc2Glide, 20 },
                             { KeyMode, KEY_LAST }, { Volume, 9 } } },
        { 10, "Rez Bass", { OSC1(12, SQR), OSC2(12, 52, SAW), { OscMix, 50 }, FILTER(45, 95, 0, amt(50)),
                            FENV(0, 0, 40, 20, 18), AENV(0, 0, 50, 100, 12), { Volume, 9 } } },
        { 10, "Squelch Bass", { OSC1(12, PW(25)), OSC2(0, 50, SAW), { OscMix, 40 }, FILTER(35, 112, 1, amt(70)),
                                FENV(0, 0, 30, 10, 16), AENV(0, 0, 45, 90, 10), { FltVel, 50 }, { Volume, 9 } } },
        { 10, "Wah Bass", { OSC1(12, SAW), OSC2(12, 54, SAW), { OscMix, 64 }, FILTER(42, 90, 1, amt(55)),
                            FENV(0, 20, 50, 30, 30), AENV(0, 0, 60, 110, 14), { Volume, 9 } } },

        // --- Sub basses: lowest octave, sub oscillator, closed filter
        { 11, "Sub Bass", { OSC1(0, TRI), OSC2(0, 50, OFF), { Sub1, 127 }, FILTER(30, 0, 1, amt(0)), AENV(0, 0, 0, 127, 12),
                            { Volume, 11 } } },
        { 11, "Deep Sub", { OSC1(0, SQR), OSC2(0, 50, OFF), { Sub1, 100 }, FILTER(25, 0, 1, amt(10)),
                            FENV(0, 0, 40, 40, 20), AENV(0, 0, 0, 127, 14) } },
        { 11, "Boom Sub", { OSC1(0, TRI), OSC2(0, 50, OFF), { Sub1, 90 }, FILTER(35, 0, 1, amt(15)),
                            ENV3(D_OscAll, amt(25), 0, 0, 20, 0, 20), AENV(0, 0, 70, 60, 20) } },
        { 11, "Rumble", { OSC1(0, SAW), OSC2(0, 51, SAW), { OscMix, 64 }, { Sub1, 70 }, FILTER(20, 40, 1, amt(0)),
                          LFO(1, 10, L_TRI, 15, D_LowPass), AENV(0, 4, 0, 127, 24) } },

        // --- Brass: filter envelope with a short attack opening the sound
        { 12, "Brass", { OSC1(24, SAW), OSC2(24, 54, SAW), { OscMix, 64 }, FILTER(45, 10, 1, amt(55)), { FltKbd, 60 },
                         FENV(0, 18, 60, 70, 35), AENV(0, 8, 40, 110, 30), { FltVel, 30 } } },
        { 12, "Horns", { OSC1(24, SAW), OSC2(24, 52, PW(30)), { OscMix, 50 }, FILTER(40, 5, 0, amt(50)),
                         FENV(0, 25, 70, 80, 40), AENV(0, 14, 40, 115, 34), LFO(1, 80, L_TRI, 3, D_OscAll) } },
        { 12, "Trumpet", { OSC1(36, SAW), OSC2(36, 51, PW(40)), { OscMix, 40 }, FILTER(55, 20, 1, amt(50)), { FltKbd, 80 },
                           FENV(0, 10, 50, 80, 25), AENV(0, 6, 30, 120, 22),
                           LFO(1, 84, L_TRI, 0, D_OscAll), { WheelAmt, amt(40) }, { WheelDst, D_Lfo1Amt } } },
        { 12, "Brass Stab", { OSC1(24, SAW), OSC2(31, 53, SAW), { OscMix, 60 }, FILTER(50, 12, 1, amt(65)),
                              FENV(0, 0, 40, 10, 25), AENV(0, 0, 45, 0, 28), { VcaVel, 40 } } },

        // --- Instruments: imitations of acoustic sounds
        { 13, "Flute", { OSC1(36, TRI), OSC2(48, 50, TRI), { OscMix, 15 }, { Noise, 22 }, FILTER(80, 0, 0, amt(12)),
                         FENV(0, 12, 40, 90, 25), AENV(0, 12, 0, 127, 24), LFO(1, 84, L_TRI, 3, D_OscAll),
                         { BreathAmt, amt(60) }, { BreathDst, D_LowPass } } },
        { 13, "Clarinet", { OSC1(24, SQR), OSC2(24, 51, PW(46)), { OscMix, 40 }, FILTER(60, 8, 1, amt(20)), { FltKbd, 80 },
                            FENV(0, 8, 50, 90, 20), AENV(0, 8, 0, 127, 18) } },
        { 13, "Oboe", { OSC1(36, PW(8)), OSC2(36, 50, OFF), FILTER(72, 30, 0, amt(18)), { FltKbd, 90 },
                        FENV(0, 6, 40, 80, 20), AENV(0, 6, 0, 127, 16), LFO(1, 86, L_TRI, 2, D_OscAll) } },
        { 13, "Bassoon", { OSC1(12, PW(20)), OSC2(12, 51, SAW), { OscMix, 30 }, FILTER(45, 20, 1, amt(20)),
                           FENV(0, 8, 40, 70, 20), AENV(0, 8, 0, 127, 18) } },
        { 13, "Harmonica", { OSC1(36, PW(30)), OSC2(36, 53, SAW), { OscMix, 35 }, { Noise, 6 }, FILTER(70, 45, 0, amt(30)),
                             FENV(0, 10, 50, 60, 20), AENV(0, 6, 0, 127, 16), LFO(1, 80, L_TRI, 4, D_OscAll),
                             { PressAmt, amt(50) }, { PressDst, D_Lfo1Amt } } },
        { 13, "Marimba", { OSC1(36, TRI), OSC2(55, 50, TRI), { OscMix, 30 }, FILTER(80, 0, 1, amt(30)),
                           FENV(0, 0, 35, 0, 30), AENV(0, 0, 45, 0, 40), { VcaVel, 60 } } },
        { 13, "Guitar", { OSC1(24, SAW), OSC2(24, 52, PW(20)), { OscMix, 40 }, FILTER(70, 15, 1, amt(50)), { FltKbd, 80 },
                          FENV(0, 0, 40, 15, 30), AENV(0, 0, 80, 0, 40), { VcaVel, 50 } } },
        { 13, "Accordion", { OSC1(36, PW(40)), OSC2(36, 56, PW(40)), { OscMix, 64 }, { Sub1, 20 }, FILTER(75, 10, 1, amt(10)),
                             AENV(0, 10, 0, 127, 16) } },

        // --- Evolution: very slow LFOs and envelopes reshaping the sound over time
        { 14, "Slow Morph", { OSC1(24, SAW), OSC2(24, 54, PW(40)), { OscMix, 64 }, FILTER(70, 25, 1, amt(20)),
                              FENV(0, 80, 100, 80, 90), AENV(0, 70, 0, 127, 90),
                              LFO(1, 6, L_TRI, 60, D_OscMix), LFO(2, 4, L_TRI, 30, D_LowPass), LFO(3, 3, L_TRI, 35, D_OscAllPW) } },
        { 14, "Drift", { OSC1(24, SAW), OSC2(24, 57, SAW), { OscMix, 64 }, { Slop, 5 }, FILTER(60, 30, 1, amt(0)),
                         ENV3(D_Reso, amt(40), 0, 120, 100, 50, 100), AENV(0, 60, 0, 127, 100),
                         LFO(1, 5, L_RAND, 8, D_Osc2Freq), LFO(2, 8, L_TRI, 25, D_LowPass) } },
        { 14, "Tides", { OSC1(24, TRI), OSC2(31, 50, TRI), { OscMix, 50 }, { Noise, 40 }, FILTER(55, 80, 0, amt(0)),
                         AENV(0, 80, 0, 127, 110), LFO(1, 7, L_TRI, 55, D_LowPass), LFO(2, 11, L_TRI, 20, D_Noise) } },
        { 14, "Aurora", { OSC1(36, TRI), OSC2(55, 52, SAW), { OscMix, 40 }, FILTER(90, 20, 1, amt(20)),
                          FENV(0, 100, 110, 60, 110), AENV(0, 90, 0, 127, 120),
                          ENV3(D_AudioMod, amt(70), 0, 120, 120, 30, 120), LFO(1, 9, L_TRI, 12, D_OscMix) } },

        // --- Motion: rhythmic movement locked to the clock
        { 15, "Pulsar", { OSC1(24, SAW), OSC2(24, 53, SAW), { OscMix, 64 }, FILTER(80, 20, 1, amt(20)), AENV(0, 10, 0, 127, 50),
                          LFO(3, SYNC_QUARTER, L_PULSE, 100, D_Vca), LFO_KEYSYNC(3) } },
        { 15, "Throb", { OSC1(12, SAW), OSC2(12, 52, SQR), { OscMix, 50 }, FILTER(50, 60, 1, amt(0)), AENV(0, 0, 0, 127, 30),
                         LFO(2, SYNC_HALF, L_TRI, 60, D_LowPass), LFO_KEYSYNC(2) } },
        { 15, "Ripple", { OSC1(24, PW(30)), OSC2(36, 50, TRI), { OscMix, 40 }, FILTER(70, 70, 0, amt(0)), AENV(0, 20, 0, 127, 60),
                          LFO(1, SYNC_EIGHTH, L_RAND, 40, D_LowPass) } },
        { 15, "Chopper", { OSC1(24, SAW), OSC2(31, 51, SAW), { OscMix, 50 }, FILTER(90, 10, 1, amt(0)), AENV(0, 0, 0, 127, 20),
                           LFO(1, SYNC_THIRD, L_PULSE, 110, D_Vca), LFO_KEYSYNC(1) } },
        { 15, "Stepper", { OSC1(24, SAW), OSC2(24, 52, PW(30)), { OscMix, 50 }, FILTER(40, 70, 1, amt(20)),
                           FENV(0, 0, 30, 20, 20), AENV(0, 0, 0, 127, 30), { ClockDiv, DIV_16TH } }, 5 },

        // --- Synth: classic analog synth sounds
        { 16, "Synth Stab", { OSC1(24, SAW), OSC2(31, 52, SAW), { OscMix, 64 }, FILTER(60, 15, 1, amt(50)),
                              FENV(0, 0, 35, 0, 25), AENV(0, 0, 45, 0, 25), { VcaVel, 40 } } },
        { 16, "Hoover", { OSC1(24, PW(40)), OSC2(24, 62, PW(30)), { OscMix, 64 }, { Slop, 5 }, FILTER(95, 10, 1, amt(0)),
                          AENV(0, 2, 0, 127, 40), LFO(1, 70, L_TRI, 40, D_OscAllPW),
                          ENV3(D_OscAll, amt(-10), 0, 0, 40, 0, 30), { Osc1Glide, 30 }, { Osc2Glide, 30 } } },
        { 16, "Fifths", { OSC1(24, SAW), OSC2(31, 50, SQR), { OscMix, 55 }, FILTER(75, 20, 1, amt(30)),
                          FENV(0, 5, 60, 60, 30), AENV(0, 2, 0, 127, 30) } },
        { 16, "Mini Synth", { OSC1(24, SAW), OSC2(24, 51, SQR), { OscMix, 50 }, { Sub1, 50 }, FILTER(65, 25, 1, amt(40)),
                              FENV(0, 0, 50, 50, 25), AENV(0, 0, 0, 127, 22) } },
        { 16, "Retro Synth", { OSC1(24, PW(20)), OSC2(36, 50, TRI), { OscMix, 45 }, { Slop, 4 }, FILTER(80, 30, 0, amt(30)),
                               FENV(0, 0, 60, 40, 30), AENV(0, 0, 60, 90, 30) } },

        // --- Vox: two-pole resonance placed on vowel regions
        { 17, "Vowel Ah", { OSC1(24, SAW), OSC2(24, 53, PW(30)), { OscMix, 50 }, FILTER(78, 80, 0, amt(10)),
                            FENV(0, 20, 60, 90, 40), AENV(0, 20, 0, 127, 40), LFO(1, 82, L_TRI, 4, D_OscAll) } },
        { 17, "Vowel Ooh", { OSC1(24, TRI), OSC2(24, 52, SAW), { OscMix, 40 }, FILTER(52, 70, 0, amt(8)),
                             AENV(0, 24, 0, 127, 44), LFO(1, 80, L_TRI, 4, D_OscAll) } },
        { 17, "Choir", { OSC1(24, PW(35)), OSC2(24, 56, PW(45)), { OscMix, 64 }, { Noise, 8 }, FILTER(70, 50, 0, amt(15)),
                         FENV(0, 50, 80, 90, 60), AENV(0, 50, 0, 127, 70),
                         LFO(1, 74, L_TRI, 3, D_OscAll), LFO(2, 30, L_TRI, 20, D_OscAllPW) } },
        { 17, "Talk Box", { OSC1(24, SAW), OSC2(36, 50, SAW), { OscMix, 40 }, FILTER(60, 90, 0, amt(0)), AENV(0, 4, 0, 127, 24),
                            ENV3(D_LowPass, amt(40), 0, 10, 40, 0, 20), LFO(2, 60, L_TRI, 20, D_LowPass), { Volume, 9 } } },

        // --- Bells: decaying tones at inharmonic intervals, filter audio modulation for metal
        { 18, "Glass Bells", { OSC1(48, TRI), OSC2(67, 54, TRI), { OscMix, 45 }, { FltAudioMod, 40 }, FILTER(110, 0, 1, amt(20)),
                               FENV(0, 0, 80, 0, 80), AENV(0, 0, 90, 0, 90), { VcaVel, 40 } } },
        { 18, "Tubular", { OSC1(36, PW(10)), OSC2(53, 50, TRI), { OscMix, 50 }, { FltAudioMod, 60 }, FILTER(100, 10, 1, amt(20)),
                           FENV(0, 0, 90, 0, 90), AENV(0, 0, 100, 0, 100) } },
        { 18, "Chimes", { OSC1(60, TRI), OSC2(84, 56, TRI), { OscMix, 40 }, { FltAudioMod, 30 }, FILTER(120, 0, 1, amt(0)),
                          AENV(0, 0, 85, 0, 85) } },
        { 18, "Music Box", { OSC1(60, TRI), OSC2(72, 50, SQR), { OscMix, 25 }, FILTER(100, 0, 1, amt(25)),
                             FENV(0, 0, 40, 0, 40), AENV(0, 0, 60, 0, 60), { VcaVel, 50 } } },

        // --- Harmonics: overtone series brought forward
        { 19, "Overtones", { OSC1(24, SAW), OSC2(24, 50, OFF), FILTER(40, 120, 0, amt(0)), { FltKbd, 127 },
                             AENV(0, 20, 0, 127, 60), LFO(1, 6, L_TRI, 70, D_LowPass), { Volume, 9 } } },
        { 19, "Partials", { OSC1(24, TRI), OSC2(43, 50, PW(20)), { OscMix, 60 }, { FltAudioMod, 50 }, FILTER(100, 0, 1, amt(0)),
                            AENV(0, 10, 0, 127, 40) } },
        { 19, "Flageolet", { OSC1(48, TRI), OSC2(60, 50, TRI), { OscMix, 40 }, FILTER(80, 0, 0, amt(10)),
                             AENV(0, 14, 0, 127, 40), LFO(1, 82, L_TRI, 2, D_OscAll) } },
        { 19, "Drone Fifth", { OSC1(12, SAW), OSC2(19, 51, SAW), { OscMix, 64 }, FILTER(60, 30, 1, amt(0)),
                               AENV(0, 40, 0, 127, 80), LFO(1, 5, L_TRI, 15, D_LowPass) } },

        // --- Sequences: the step sequencer plays while a key is held
        { 20, "Acid Line", { OSC1(12, SAW), OSC2(12, 50, OFF), FILTER(35, 100, 1, amt(40)),
                             FENV(0, 0, 30, 0, 14), AENV(0, 0, 40, 80, 10), { Volume, 9 } }, 0 },
        { 20, "Bass Seq", { OSC1(12, SAW), OSC2(0, 51, SQR), { OscMix, 50 }, FILTER(50, 30, 1, amt(40)),
                            FENV(0, 0, 28, 10, 12), AENV(0, 0, 35, 60, 10) }, 1 },
        { 20, "Pulse Seq", { OSC1(24, PW(25)), OSC2(36, 50, TRI), { OscMix, 40 }, FILTER(70, 40, 0, amt(35)),
                             FENV(0, 0, 25, 0, 12), AENV(0, 0, 30, 40, 12) }, 2 },
        { 20, "Bounce Seq", { OSC1(12, SQR), OSC2(12, 53, SAW), { OscMix, 50 }, FILTER(55, 50, 1, amt(45)),
                              FENV(0, 0, 22, 0, 10), AENV(0, 0, 30, 50, 10), { Tempo, 128 } }, 3 },
        { 20, "Techno Seq", { OSC1(12, SAW), OSC2(12, 55, SAW), { OscMix, 64 }, FILTER(45, 60, 1, amt(50)),
                              FENV(0, 0, 20, 0, 10), AENV(0, 0, 26, 0, 10), { Tempo, 132 } }, 4 },

        // --- Percussion: oscillators and noise with fast envelopes, envelope 3 for pitch drops
        { 21, "Kick", { OSC1(0, TRI), OSC2(0, 50, OFF), FILTER(50, 0, 1, amt(30)), { FltKbd, 0 },
                        FENV(0, 0, 20, 0, 18), AENV(0, 0, 42, 0, 36), ENV3(D_OscAll, amt(70), 0, 0, 22, 0, 22) } },
        { 21, "Snare", { OSC1(24, TRI), OSC2(31, 50, TRI), { OscMix, 30 }, { Noise, 110 }, FILTER(110, 10, 0, amt(20)),
                         FENV(0, 0, 25, 0, 22), AENV(0, 0, 34, 0, 30), ENV3(D_OscAll, amt(30), 0, 0, 10, 0, 10) } },
        { 21, "Closed Hat", { NO_OSC, { Noise, 127 }, FILTER(150, 40, 1, amt(10)), FENV(0, 0, 10, 0, 8), AENV(0, 0, 14, 0, 12) } },
        { 21, "Open Hat", { NO_OSC, { Noise, 127 }, FILTER(145, 35, 1, amt(10)), FENV(0, 0, 40, 0, 30), AENV(0, 0, 50, 0, 44) } },
        { 21, "Tom", { OSC1(12, TRI), OSC2(12, 50, OFF), { Noise, 10 }, FILTER(60, 10, 1, amt(20)),
                       FENV(0, 0, 30, 0, 30), AENV(0, 0, 55, 0, 50), ENV3(D_OscAll, amt(35), 0, 0, 35, 0, 35) } },
        { 21, "Clap", { NO_OSC, { Noise, 127 }, FILTER(95, 25, 0, amt(10)), AENV(0, 0, 38, 0, 32),
                        ENV3(D_Vca, amt(80), 0, 0, 6, 0, 6), { Env3Repeat, 1 } } },
        { 21, "Cowbell", { OSC1(53, SQR), OSC2(60, 50, SQR), { OscMix, 64 }, FILTER(100, 60, 0, amt(0)), AENV(0, 0, 30, 0, 26) } },
        { 21, "Rimshot", { OSC1(48, TRI), OSC2(48, 50, OFF), { Noise, 60 }, FILTER(130, 20, 0, amt(0)), AENV(0, 0, 10, 0, 8),
                           ENV3(D_OscAll, amt(20), 0, 0, 5, 0, 5) } },
        { 21, "Conga", { OSC1(24, TRI), OSC2(24, 50, OFF), FILTER(70, 40, 1, amt(25)), FENV(0, 0, 20, 0, 20),
                         AENV(0, 0, 40, 0, 36), ENV3(D_OscAll, amt(18), 0, 0, 14, 0, 14) } },

        // --- Noise
        { 22, "White Noise", { NO_OSC, { Noise, 127 }, FILTER(164, 0, 1, amt(0)), AENV(0, 0, 0, 127, 20) } },
        { 22, "Pink Wash", { NO_OSC, { Noise, 127 }, FILTER(80, 0, 1, amt(20)), FENV(0, 60, 90, 50, 80), AENV(0, 60, 0, 127, 80) } },
        { 22, "Wind", { NO_OSC, { Noise, 127 }, FILTER(70, 90, 0, amt(0)), AENV(0, 40, 0, 127, 70),
                        LFO(1, 8, L_RAND, 40, D_LowPass), LFO(2, 14, L_TRI, 25, D_LowPass), { Volume, 10 } } },
        { 22, "Surf", { NO_OSC, { Noise, 127 }, FILTER(75, 20, 1, amt(0)), AENV(0, 30, 0, 127, 80),
                        LFO(1, 12, L_TRI, 60, D_Vca), LFO(2, 12, L_TRI, 40, D_LowPass) } },
        { 22, "Static", { NO_OSC, { Noise, 127 }, FILTER(130, 20, 0, amt(0)), AENV(0, 0, 0, 127, 20),
                          LFO(1, 140, L_RAND, 80, D_Vca) } },
        { 22, "Steam", { NO_OSC, { Noise, 127 }, FILTER(110, 30, 0, amt(40)), FENV(0, 0, 70, 30, 60), AENV(0, 4, 70, 60, 60) } },

        // --- Sound effects
        { 23, "Laser", { OSC1(60, SQR), OSC2(67, 50, SAW), { OscMix, 30 }, FILTER(130, 20, 1, amt(0)), AENV(0, 0, 40, 0, 30),
                         ENV3(D_OscAll, amt(80), 0, 0, 30, 0, 30) } },
        { 23, "Siren", { OSC1(48, TRI), OSC2(48, 50, OFF), FILTER(120, 0, 1, amt(0)), AENV(0, 10, 0, 127, 40),
                         LFO(1, 30, L_TRI, 70, D_OscAll) } },
        { 23, "Zapper", { OSC1(48, SAW), OSC2(55, 50, PW(20)), { OscMix, 40 }, FILTER(110, 40, 0, amt(0)), AENV(0, 0, 0, 127, 30),
                          ENV3(D_OscAll, amt(60), 0, 0, 12, 0, 12), { Env3Repeat, 1 } } },
        { 23, "Alarm", { OSC1(55, SQR), OSC2(55, 50, OFF), FILTER(120, 10, 1, amt(0)), AENV(0, 0, 0, 127, 20),
                         LFO(1, 60, L_PULSE, 24, D_OscAll) } },
        { 23, "UFO", { { Sync, 1 }, OSC1(36, TRI), OSC2(48, 50, SAW), { OscMix, 90 }, FILTER(100, 30, 1, amt(0)),
                       AENV(0, 30, 0, 127, 70), LFO(1, 90, L_RAND, 40, D_Osc2Freq), LFO(2, 20, L_TRI, 50, D_Osc2Freq) } },
        { 23, "Bubbles", { OSC1(48, TRI), OSC2(48, 50, OFF), FILTER(90, 90, 0, amt(0)), AENV(0, 0, 0, 127, 40),
                           LFO(1, 120, L_RAND, 40, D_Osc1Freq), LFO(2, 120, L_RAND, 30, D_LowPass), { Volume, 10 } } },
        { 23, "Dive Bomb", { OSC1(60, SAW), OSC2(60, 53, SAW), { OscMix, 64 }, FILTER(120, 20, 1, amt(0)), AENV(0, 0, 0, 127, 40),
                             ENV3(D_OscAll, amt(100), 0, 0, 115, 0, 60) } },
        { 23, "Robot", { OSC1(24, PW(30)), OSC2(31, 50, SQR), { OscMix, 50 }, { FltAudioMod, 40 }, FILTER(80, 40, 0, amt(0)),
                         AENV(0, 0, 0, 127, 20), LFO(1, SYNC_SIXTH, L_RAND, 50, D_OscAll),
                         LFO(2, SYNC_SIXTH, L_RAND, 40, D_LowPass), { Tempo, 120 } } },

        // --- Pads: slow attacks, long releases
        { 24, "Warm Pad", { OSC1(24, SAW), OSC2(24, 55, SAW), { OscMix, 64 }, { Slop, 3 }, FILTER(60, 10, 1, amt(20)),
                            FENV(0, 70, 90, 80, 80), AENV(0, 60, 0, 127, 80) } },
        { 24, "Glass Pad", { OSC1(36, TRI), OSC2(48, 52, PW(15)), { OscMix, 40 }, { FltAudioMod, 15 }, FILTER(100, 20, 1, amt(10)),
                             AENV(0, 50, 0, 127, 90) } },
        { 24, "PWM Pad", { OSC1(24, PW(30)), OSC2(24, 54, PW(20)), { OscMix, 64 }, FILTER(70, 10, 1, amt(15)),
                           FENV(0, 60, 80, 90, 70), AENV(0, 55, 0, 127, 85), LFO(1, 35, L_TRI, 40, D_OscAllPW) } },
        { 24, "Dark Pad", { OSC1(12, SAW), OSC2(24, 53, TRI), { OscMix, 50 }, { Sub1, 40 }, FILTER(40, 20, 1, amt(10)),
                            AENV(0, 70, 0, 127, 90), LFO(1, 10, L_TRI, 10, D_LowPass) } },
        { 24, "Space Pad", { OSC1(24, SAWTRI), OSC2(31, 52, SAW), { OscMix, 50 }, { Noise, 25 }, FILTER(65, 60, 1, amt(0)),
                             AENV(0, 80, 0, 127, 110), LFO(1, 5, L_TRI, 40, D_LowPass), LFO(2, 78, L_TRI, 2, D_OscAll) } },
        { 24, "Choir Pad", { OSC1(24, PW(40)), OSC2(24, 57, SAW), { OscMix, 60 }, FILTER(68, 55, 0, amt(10)),
                             AENV(0, 60, 0, 127, 80), LFO(1, 76, L_TRI, 3, D_OscAll) } },

        // --- Arpeggiator
        { 25, "Pluck Arp", { OSC1(24, SAW), OSC2(24, 53, SAW), { OscMix, 64 }, FILTER(55, 25, 1, amt(50)),
                             FENV(0, 0, 28, 0, 20), AENV(0, 0, 40, 0, 30), ARP(ARP_UP, DIV_16TH, 120) } },
        { 25, "Bell Arp", { OSC1(48, TRI), OSC2(67, 52, TRI), { OscMix, 40 }, { FltAudioMod, 35 }, FILTER(100, 0, 1, amt(10)),
                            AENV(0, 0, 60, 0, 50), ARP(ARP_UPDOWN, DIV_16TH, 110) } },
        { 25, "Bass Arp", { OSC1(12, SAW), OSC2(0, 50, SQR), { OscMix, 40 }, FILTER(45, 40, 1, amt(45)),
                            FENV(0, 0, 25, 10, 14), AENV(0, 0, 35, 70, 12), ARP(ARP_UP, DIV_8TH, 124) } },
        { 25, "Square Arp", { OSC1(36, SQR), OSC2(48, 50, SQR), { OscMix, 30 }, FILTER(80, 20, 1, amt(30)),
                              FENV(0, 0, 30, 20, 20), AENV(0, 0, 40, 50, 20), ARP(ARP_2OCT_UP, DIV_16TH, 120) } },
        { 25, "Glass Arp", { OSC1(48, TRI), OSC2(60, 51, PW(10)), { OscMix, 40 }, FILTER(110, 10, 0, amt(0)),
                             AENV(0, 0, 50, 20, 50), ARP(ARP_2OCT_UPDOWN, DIV_16TH, 100) } },
    };
    return table;
}

#undef OSC1
#undef OSC2
#undef NO_OSC
#undef FILTER
#undef FENV
#undef AENV
#undef ENV3
#undef LFO
#undef LFO_KEYSYNC
#undef ARP

// ---------------------------------------------------------------------------
// Small random detail

class XorShift32
{
public:
    // A zero state would stay zero under the xor-shifts forever, so a zero seed is replaced by a
    // fixed nonzero value.
    explicit XorShift32(std::uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}
    std::uint32_t next()
    {
        // Unsigned 32-bit shifts and xors wrap the same way everywhere, so the sequence for a
        // given seed does not depend on the machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Maps to lo..hi inclusive by remainder: range(-3, 3) takes next() % 7, which is 0 to 6, and
    // subtracts 3.
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint32_t>(hi - lo + 1)); }

private:
    std::uint32_t state;
};

// 32-bit FNV-1a over the name's bytes, read as unsigned so that characters above 127 hash the same
// whatever the signedness of char; each byte is xored in, then the hash is multiplied, wrapping
// modulo 2^32.
std::uint32_t fnv1a(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Nudges a few continuous controls by a step or two, so programs of one
// template don't sit on the same round numbers.
void addDetail(Sound& s, const std::string& name)
{
    // Seeded by the full program name, so "Fat Saw Bass" and "Saw Bass" get different nudges,
    // while each name always gets the same ones.
    XorShift32 rng(fnv1a(name));
    s.add(Cutoff, rng.range(-3, 3));
    // The decay nudge is drawn only when the filter envelope amount is not zero (127). Skipping it
    // shifts the remaining draws, so both this condition and the order of the calls decide every
    // later value.
    if (s.get(FltEnvAmt) != 127)
        s.add(FltDecay, rng.range(-3, 3));
    s.add(AmpRelease, rng.range(-2, 2));
    // Oscillator 2's fine tune is nudged only when oscillator 2 plays and already sits away from
    // 50; every change goes through add and so clamps to the byte's range.
    if (s.osc2On() && s.get(Osc2Fine) != 50)
        s.add(Osc2Fine, rng.range(-1, 1));
}

// The bytes that make the sound: parameters 0-104 and the sequencer steps.
std::vector<std::uint8_t> soundBytes(const Record& r)
{
    // Bytes 0-104 cover every parameter up to the sequencer destinations. Knob assignments
    // 105-108, bytes 109-119 with the category, and the name are left out, so two programs that
    // differ only there count as one sound; the key is 105 + 64 = 169 bytes.
    std::vector<std::uint8_t> bytes(r.begin(), r.begin() + 105);
    // Bytes 120-183 are the 64 sequencer steps, ending where the name begins.
    bytes.insert(bytes.end(), r.begin() + kStepOffset, r.begin() + kNameOffset);
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------

const char* categoryName(int category)
{
    return category >= 0 && category < kCategoryCount ? kCategoryNames[category] : "";
}

// Starts from an all-zero record and sets every parameter through Sound::set, so each init value
// is range-checked; unlisted bytes, including the sequencer steps and bytes 200-255, stay 0.
Record makeInitProgram()
{
    Record zero {};
    Sound s(zero);
    s.apply({
        { Osc1Freq, 24 }, { Osc1Fine, 50 }, { Osc1Shape, SAW }, { Osc1Glide, 0 }, { Osc1Kbd, 1 }, { Sub1, 0 },
        // Oscillator 2 is an identical sawtooth mixed out, ready to be brought in.
        { Osc2Freq, 24 }, { Osc2Fine, 50 }, { Osc2Shape, SAW }, { Osc2Glide, 0 }, { Osc2Kbd, 1 }, { Sub2, 0 },
        { Sync, 0 }, { GlideMode, 0 }, { Slop, 0 }, { BendRange, 2 }, { KeyMode, KEY_LOW },
        { OscMix, 0 }, { Noise, 0 }, { AudioIn, 0 },
        { Cutoff, 140 }, { Reso, 0 }, { FltKbd, 64 }, { FltAudioMod, 0 }, { Poles, 1 }, { FltEnvAmt, amt(0) }, { FltVel, 0 },
        { FltDelay, 0 }, { FltAttack, 0 }, { FltDecay, 50 }, { FltSustain, 64 }, { FltRelease, 30 },
        { VcaLevel, 0 }, { VcaEnvAmt, 127 }, { VcaVel, 0 },
        { AmpDelay, 0 }, { AmpAttack, 0 }, { AmpDecay, 0 }, { AmpSustain, 127 }, { AmpRelease, 16 },
        { Volume, 10 },
        { Env3Dest, D_Off }, { Env3Amt, amt(0) }, { Env3Vel, 0 },
        { Env3Delay, 0 }, { Env3Attack, 0 }, { Env3Decay, 50 }, { Env3Sustain, 0 }, { Env3Release, 30 }, { Env3Repeat, 0 },
        { WheelAmt, amt(0) }, { WheelDst, D_Off }, { PressAmt, amt(0) }, { PressDst, D_Off },
        { BreathAmt, amt(0) }, { BreathDst, D_Off }, { VeloAmt, amt(0) }, { VeloDst, D_Off },
        { FootAmt, amt(0) }, { FootDst, D_Off },
        { PlayNote, 60 }, { PlayVel, 100 }, { PlayMode, 0 },
        { Tempo, 120 }, { ClockDiv, DIV_8TH }, { ArpMode, ARP_UP }, { ArpOn, 0 }, { SeqTrigger, 0 }, { SeqOn, 0 },
        { Seq1Dst, D_Off }, { Seq2Dst, D_Off }, { Seq3Dst, D_Off }, { Seq4Dst, D_Off },
        { Knob1, Cutoff }, { Knob2, Reso }, { Knob3, FltEnvAmt }, { Knob4, AmpAttack },
    });
    // Each LFO gets rate 80, triangle, amount 0 and destination D_Off, exactly what freeLfo looks
    // for, so all four start free.
    for (int n = 1; n <= 4; ++n)   // LFOs: triangle at a moderate rate, routed nowhere
        s.apply({ { P::lfo(n, 0), 80 }, { P::lfo(n, 1), L_TRI }, { P::lfo(n, 2), 0 }, { P::lfo(n, 3), D_Off }, { P::lfo(n, 4), 0 } });
    for (int n = 1; n <= 4; ++n)   // mod slots: off, zero amount
        s.apply({ { P::mod(n, 0), S_Off }, { P::mod(n, 1), amt(0) }, { P::mod(n, 2), D_Off } });

    // The category byte and name are written on a copy once the Sound is finished.
    Record r = s.record();
    r[kCategoryOffset] = 0;
    // "Init Program" has 12 characters, so writeName pads it with four spaces to fill the 16 name
    // bytes.
    writeName(r, "Init Program");
    return r;
}

// Categories are processed in table order, and within each the words in list order, with every
// template of the category tried for each word. The plain templates therefore come first, then
// each variation across the templates, until the planned count is reached.
std::vector<FactoryProgram> makeFactoryPrograms()
{
    const Record init = makeInitProgram();
    std::vector<FactoryProgram> programs;
    // Shared by every category, so a sound already made anywhere blocks a repeat later on; the key
    // is taken before addDetail, so the random nudges cannot make a repeat look new.
    std::map<std::vector<std::uint8_t>, std::string> madeSounds;   // before detail: one sound per variation

    for (const auto& cat : categories())
    {
        int made = 0;
        for (const auto& word : cat.words)
        {
            for (const auto& t : templates())
            {
                // Once the planned count is reached, the remaining templates and words are passed
                // over; continue still walks both loops to their end.
                if (t.category != cat.code || made == cat.count)
                    continue;
                const std::string base = t.name;
                const std::string name = word.empty() ? base : word + " " + base;
                // Names longer than the 16 name bytes are skipped rather than cut: "Vintage Synth
                // Stab" has 18 characters.
                if (static_cast<int>(name.size()) > kNameLength)
                    continue;                                   // does not fit the display
                // A substring test, so the word also blocks a template whose name contains it
                // inside a longer word.
                if (!word.empty() && base.find(word) != std::string::npos)
                    continue;                                   // "Warm Warm Pad"
                // Any range error, missing LFO or unknown word inside is rethrown carrying the
                // program's name.
                try
                {
                    Sound s(init);
                    // The layers run knobs, category defaults, template, pattern, then variation,
                    // and each later layer overwrites bytes set by earlier ones; the variation
                    // therefore sees the template's values, so Bright widens only a filter
                    // envelope the template made positive.
                    s.set(Knob1, cat.knobs[0]);
                    s.set(Knob2, cat.knobs[1]);
                    s.set(Knob3, cat.knobs[2]);
                    s.set(Knob4, cat.knobs[3]);
                    s.apply(cat.defaults);
                    s.apply(t.sets);
                    // The pattern comes before the variation, so Fast finds the sequencer already
                    // on and raises the tempo.
                    if (t.pattern >= 0)
                        applyPattern(s, kPatterns[t.pattern]);
                    if (!word.empty())
                        findVariation(word).apply(s);

                    // A word that changes nothing on this template is no new sound.
                    const auto key = soundBytes(s.record());
                    // A duplicate is skipped without counting toward made, so the next template or
                    // word gets the slot.
                    if (madeSounds.count(key) != 0)
                        continue;
                    // Only the key's presence is ever checked; the stored name is not read.
                    madeSounds[key] = name;

                    // Detail is added only after the duplicate check, once every layer is in
                    // place, so it never decides which programs exist.
                    addDetail(s, name);
                    FactoryProgram p;
                    p.category = cat.code;
                    p.name = name;
                    p.record = s.record();
                    // Category and name are written last, directly into the record, so its bytes
                    // agree with p.category and p.name.
                    p.record[kCategoryOffset] = static_cast<std::uint8_t>(cat.code);
                    writeName(p.record, name);
                    programs.push_back(p);
                    ++made;
                }
                catch (const std::exception& e)
                {
                    // Puts the program name in front of the first message, so a failing table
                    // entry can be found by name.
                    throw std::runtime_error("program '" + name + "': " + e.what());
                }
            }
        }
        // Too few programs throw; more than planned cannot happen because of the check at the top
        // of the template loop.
        if (made != cat.count)
            throw std::runtime_error(std::string("category ") + cat.name + ": made " + std::to_string(made)
                                     + " programs, planned " + std::to_string(cat.count));
    }
    return programs;
}

} // namespace sounds
