// The demo tunes: a table of styles (key, chords, grooves, instruments) read by one composer
// that writes lead, bass, drums and hats (or chord arpeggios) over four patterns.
#include "Instruments.h"
#include "ModWriter.h"

#include <algorithm>
#include <array>

namespace modwriter {

namespace {

enum class Scale { Major, Minor, Dorian, Mixolydian };
constexpr int scaleSteps[][7] = {
    {0, 2, 4, 5, 7, 9, 11},  // major
    {0, 2, 3, 5, 7, 8, 10},  // natural minor
    {0, 2, 3, 5, 7, 9, 10},  // dorian
    {0, 2, 4, 5, 7, 9, 10},  // mixolydian
};

struct Tune {
    TuneInfo info;
    int speed, tempo;       // ticks a row, Fxx tempo: a row lasts speed * 2.5 / tempo seconds
    int barRows, beatRows;  // four bars a pattern
    int key;                // MIDI note of the tonic in the lead's octave
    Scale scale;
    bool pentatonic;             // the lead leaves out the 4th and 7th
    std::array<int, 16> chords;  // scale degree of each bar's chord
    Wave lead;
    int leadDecay;  // cycles until the lead reaches its sustain level
    double leadSustain, leadBrightness;
    std::uint8_t vibrato;  // 4xy on held lead notes, 0 for none
    Wave bass;
    // One bar each. Drums: 'x' hit ('o' open hat). Bass: chord degree 1 3 5 6 7 8, 'a' the
    // step below the next bar's root, '-' hold, '.' rest. Lead: 'x' note, '-' hold, '.' rest.
    const char* kick;
    const char* snare;
    const char* hat;
    const char* bassLine;
    std::array<const char*, 2> leadRhythms;
    bool arpeggio;  // channel 4 plays the chord as an arpeggio, the hats move to channel 3
    std::uint32_t seed;
};

// name, title, style; speed, tempo, bar, beat, key, scale, pentatonic; chords; lead wave,
// decay, sustain, brightness, vibrato; bass wave; kick, snare, hat, bass; lead rhythms;
// arpeggio, seed
const Tune tunes[] = {
    {{"sunrise-avenue", "Sunrise Avenue", "bright pop"}, 6, 118, 16, 4, 64, Scale::Major, false,
        {0, 4, 5, 3, 0, 4, 5, 3, 5, 3, 0, 4, 0, 4, 5, 3}, Wave::Saw, 40, 0.35, 0.08, 0,
        Wave::Square, "x.....x.x.......", "....x.......x...", "x.x.x.x.x.x.x.x.",
        "1-.1..1-5-.5..a.", {"x-x-x---x-x-x-..", "x---x-x-x-----.."}, false, 11},
    {{"midnight-drive", "Midnight Drive", "synthwave"}, 6, 100, 16, 4, 57 + 12, Scale::Minor, false,
        {0, 5, 2, 6, 0, 5, 2, 6, 3, 5, 0, 6, 3, 6, 0, 0}, Wave::Square, 80, 0.55, 0.02, 0x34,
        Wave::Saw, "x.......x.......", "....x.......x...", "..x...x...x...x.", "1.8.1.8.1.8.1.8.",
        {"x-------x---x---", "x---x---x-------"}, false, 23},
    {{"pixel-quest", "Pixel Quest", "chiptune"}, 5, 140, 16, 4, 62, Scale::Major, false,
        {0, 3, 4, 0, 0, 3, 4, 4, 5, 3, 4, 0, 5, 3, 4, 0}, Wave::Pulse, 20, 0.6, 0.0, 0,
        Wave::Triangle, "x.......x.x.....", "....x.......x..x", "x.x.x.x.x.x.x.x.",
        "1.5.8.5.1.5.8.5.", {"x-x-xxx-x-x-x---", "xxx-x-x-x---x-x-"}, true, 5},
    {{"rainy-waltz", "Rainy Waltz", "waltz"}, 6, 92, 12, 4, 62, Scale::Minor, false,
        {0, 3, 4, 0, 5, 3, 4, 4, 0, 3, 6, 2, 5, 3, 4, 0}, Wave::Triangle, 120, 0.5, 0.0, 0x24,
        Wave::Sine, "x...........", "........x...", "....x...x...", "1---5---8---",
        {"x-------x-x-", "x---x---x---"}, false, 37},
    {{"elevator-funk", "Elevator Funk", "funk"}, 6, 108, 16, 4, 62, Scale::Dorian, false,
        {0, 3, 0, 3, 0, 3, 4, 3, 0, 3, 0, 3, 5, 4, 3, 4}, Wave::Organ, 30, 0.5, 0.05, 0, Wave::Saw,
        "x..x..x...x.....", "....x..x.x..x...", "xxxxxxxoxxxxxxxo", "1..1..8.1.5.7.a.",
        {"x.x...x.x.xx....", "..x.x-x...x.x-.."}, false, 41},
    {{"neon-pulse", "Neon Pulse", "techno"}, 6, 130, 16, 4, 65, Scale::Minor, false,
        {0, 0, 5, 6, 0, 0, 5, 6, 3, 3, 5, 6, 0, 0, 5, 6}, Wave::Saw, 12, 0.25, 0.15, 0,
        Wave::Square, "x...x...x...x...", "....x.......x...", "..o...o...o...o.",
        "..1...1...1-..1.", {"x..x..x...x..x..", "x..x..x.x.x....."}, true, 59},
    {{"backyard-shuffle", "Backyard Shuffle", "blues shuffle"}, 6, 75, 12, 3, 64, Scale::Mixolydian,
        true, {0, 0, 0, 0, 3, 3, 0, 0, 4, 3, 0, 4, 0, 3, 0, 4}, Wave::Organ, 60, 0.45, 0.03, 0x23,
        Wave::Triangle, "x.....x.....", "...x.....x..", "x.xx.xx.xx.x", "1-.3-.5-.a-.",
        {"x.xx.....x.x", "x.....x.xx-."}, false, 67},
    {{"starlight-lullaby", "Starlight Lullaby", "lullaby"}, 6, 76, 16, 4, 67, Scale::Major, false,
        {0, 5, 3, 4, 0, 5, 3, 4, 3, 4, 0, 5, 3, 4, 0, 0}, Wave::Sine, 160, 0.6, 0.0, 0x33,
        Wave::Sine, "x.......x.......", "................", "....x.......x...", "1-------5-------",
        {"x---x---x-------", "x-------x---x---"}, true, 71},
};

enum SampleSlot : std::uint8_t { Lead = 1, Bass, Kick, Snare, Hat, OpenHat, Arp };

struct Random {
    std::uint32_t state;
    int Below(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

int Semitones(const Tune& tune, int degree)
{
    const int* steps = scaleSteps[static_cast<int>(tune.scale)];
    int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
    return 12 * octave + steps[degree - 7 * octave];
}

// Table note for a MIDI pitch on an instrument whose note 0 sounds `lowest`, folded by octaves
// into the table's three octaves.
int TableNote(int midi, int lowest)
{
    while (midi < lowest) midi += 12;
    while (midi > lowest + 35) midi -= 12;
    return midi - lowest;
}

// A bar of melody as scale degrees over the chord root, one entry a row (-99: no onset).
std::vector<int> MakeMotif(const Tune& tune, int id, const char* rhythm)
{
    Random random{tune.seed * 7919u + static_cast<std::uint32_t>(id) * 104729u};
    std::vector<int> degrees(tune.barRows, -99);
    int degree = id >= 4 ? 4 + random.Below(3) : (random.Below(2) ? 2 : 4);
    bool first = true;
    for (int row = 0; row < tune.barRows; ++row) {
        if (rhythm[row] != 'x') continue;
        if (!first) {
            if (row % tune.beatRows == 0) {
                // Strong beat: a chord tone near the last note, moving on to a new one more often
                // than staying, so the line does not stand still.
                static constexpr int chordTones[] = {-3, 0, 2, 4, 7, 9, 11};
                bool stay = random.Below(4) == 0;
                int best = 99;
                for (int tone : chordTones) {
                    if (tone == degree && !stay) continue;
                    int distance = std::abs(tone - degree), bestDistance = std::abs(best - degree);
                    if (distance < bestDistance || (distance == bestDistance && random.Below(2)))
                        best = tone;
                }
                degree = best;
            } else {
                static constexpr int steps[] = {-2, -1, -1, 1, 1, 2, -1, 1};
                degree += steps[random.Below(8)];
            }
        }
        degree = std::clamp(degree, -3, id >= 4 ? 10 : 8);
        degrees[row] = degree;
        first = false;
    }
    return degrees;
}

// Which motif each bar plays: a phrase, its repeat with a new answer, a contrast, the return.
constexpr int endMotif = 7;
constexpr int barMotifs[16] = {0, 1, 0, 2, 0, 1, 0, 3, 4, 5, 4, 6, 0, 1, 0, endMotif};

void Put(Cell& cell, int note, std::uint8_t sample)
{
    cell.period = NotePeriod(note);
    cell.sample = sample;
}
void Effect(Cell& cell, std::uint8_t effect, std::uint8_t param)
{
    cell.effect = effect;
    cell.param = param;
}

void WriteLead(const Tune& tune, Pattern& pattern, int bar, int rowBase)
{
    int motif = barMotifs[bar];
    const char* rhythm = tune.leadRhythms[motif % 2];
    std::string ending(tune.barRows, '-');
    ending[0] = 'x';
    ending[tune.barRows / 2] = 'x';
    ending.back() = '.';
    std::vector<int> degrees;
    if (motif == endMotif) {
        rhythm = ending.c_str();
        degrees.assign(tune.barRows, -99);
        degrees[0] = 2;
        degrees[tune.barRows / 2] = 0;
    } else {
        degrees = MakeMotif(tune, motif, rhythm);
    }
    int root = tune.chords[bar] > 3 ? tune.chords[bar] - 7 : tune.chords[bar];
    bool sounding = false;
    for (int row = 0; row < tune.barRows; ++row) {
        Cell& cell = pattern.At(rowBase + row, 0);
        if (rhythm[row] == 'x') {
            int degree = root + degrees[row];
            int inScale = ((degree % 7) + 7) % 7;
            if (tune.pentatonic && (inScale == 3 || inScale == 6)) --degree;
            Put(cell, TableNote(tune.key + Semitones(tune, degree), 48), Lead);
            sounding = true;
        } else if (rhythm[row] == '-' && sounding && tune.vibrato) {
            Effect(cell, 0x4, tune.vibrato);
        } else if (rhythm[row] == '.' && sounding) {
            Effect(cell, 0xC, 0);
            sounding = false;
        }
    }
}

void WriteBass(const Tune& tune, Pattern& pattern, int bar, int rowBase)
{
    static constexpr char degreeMarks[] = "1.3.5678";  // mark -> degree over the root
    bool sounding = false;
    int bassKey = tune.key - 24;
    for (int row = 0; row < tune.barRows; ++row) {
        Cell& cell = pattern.At(rowBase + row, 1);
        char mark = tune.bassLine[row];
        if (mark == 'a') {  // leads into the next chord
            int degree = tune.chords[(bar + 1) % 16] - 1;
            Put(cell, TableNote(bassKey + Semitones(tune, degree), 36), Bass);
            sounding = true;
        } else if (mark >= '1' && mark <= '8' && mark != '2' && mark != '4') {
            int offset = static_cast<int>(std::string_view(degreeMarks).find(mark));
            int degree = tune.chords[bar] + offset;
            Put(cell, TableNote(bassKey + Semitones(tune, degree), 36), Bass);
            sounding = true;
        } else if (mark == '.' && sounding) {
            Effect(cell, 0xC, 0);
            sounding = false;
        }
    }
}

void WriteDrums(const Tune& tune, Pattern& pattern, int rowBase)
{
    int hatChannel = tune.arpeggio ? 2 : 3;
    for (int row = 0; row < tune.barRows; ++row) {
        Cell& drum = pattern.At(rowBase + row, 2);
        if (tune.snare[row] == 'x')
            Put(drum, 24, Snare);
        else if (tune.kick[row] == 'x')
            Put(drum, 24, Kick);
        Cell& hat = pattern.At(rowBase + row, hatChannel);
        if (tune.hat[row] != '.' && hat.sample == 0)
            Put(hat, 24, tune.hat[row] == 'o' ? OpenHat : Hat);
    }
}

void WriteArpeggio(const Tune& tune, Pattern& pattern, int bar, int rowBase)
{
    int root = tune.chords[bar];
    int third = Semitones(tune, root + 2) - Semitones(tune, root);
    int fifth = Semitones(tune, root + 4) - Semitones(tune, root);
    for (int row = 0; row < tune.barRows; ++row) {
        Cell& cell = pattern.At(rowBase + row, 3);
        if (row % tune.beatRows == 0)
            Put(cell, TableNote(tune.key - 12 + Semitones(tune, root), 48), Arp);
        Effect(cell, 0x0, static_cast<std::uint8_t>(third << 4 | fifth));
    }
}

Module Compose(const Tune& tune)
{
    Module module;
    module.title = tune.info.title;
    module.samples = {
        MakePitched("lead", tune.lead, leadCycle, tune.leadDecay, tune.leadSustain,
            tune.leadBrightness, 40),
        MakePitched("bass", tune.bass, bassCycle, 60, 0.5, 0.04, 50),
        MakeKick(),
        MakeSnare(),
        MakeHat(false),
        MakeHat(true),
        MakePitched("chord", Wave::Square, leadCycle, 30, 0.5, 0.02, 16),
    };
    for (int p = 0; p < 4; ++p) {
        module.patterns.emplace_back(4);
        module.order.push_back(static_cast<std::uint8_t>(p));
    }
    for (int bar = 0; bar < 16; ++bar) {
        Pattern& pattern = module.patterns[bar / 4];
        int rowBase = (bar % 4) * tune.barRows;
        WriteLead(tune, pattern, bar, rowBase);
        WriteBass(tune, pattern, bar, rowBase);
        if (tune.arpeggio) WriteArpeggio(tune, pattern, bar, rowBase);
        WriteDrums(tune, pattern, rowBase);
    }
    Effect(module.patterns[0].At(0, 1), 0xF, static_cast<std::uint8_t>(tune.speed));
    Effect(module.patterns[0].At(0, 2), 0xF, static_cast<std::uint8_t>(tune.tempo));
    if (4 * tune.barRows < rowsPerPattern)
        for (Pattern& pattern : module.patterns)
            Effect(pattern.At(4 * tune.barRows - 1, 2), 0xD, 0);
    return module;
}

// More voices for a load test: each extra channel echoes one of the four a few rows later,
// without the speed, tempo and break commands.
Module Widen(Module module, int channels)
{
    for (Pattern& pattern : module.patterns) {
        Pattern wide(channels);
        for (int row = 0; row < rowsPerPattern; ++row)
            for (int c = 0; c < channels; ++c) {
                int delay = c / 4, source = row - delay;
                if (source < 0) continue;
                Cell cell = pattern.At(source, c % 4);
                if (c >= 4 && (cell.effect == 0xF || cell.effect == 0xD))
                    cell.effect = cell.param = 0;
                wide.At(row, c) = cell;
            }
        pattern = std::move(wide);
    }
    module.channels = channels;
    return module;
}

}  // namespace

std::span<const TuneInfo> DemoTunes()
{
    static const std::vector<TuneInfo> infos = [] {
        std::vector<TuneInfo> list;
        for (const Tune& tune : tunes) list.push_back(tune.info);
        return list;
    }();
    return infos;
}

std::optional<Module> MakeDemoTune(std::string_view name, int channels)
{
    if (channels < 4 || channels > maxChannels) return std::nullopt;
    for (const Tune& tune : tunes)
        if (name == tune.info.name)
            return channels == 4 ? Compose(tune) : Widen(Compose(tune), channels);
    return std::nullopt;
}

}  // namespace modwriter
