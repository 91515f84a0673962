// Synthesises the game's music and sound effects into assets/audio/<name>.wav (16-bit PCM,
// mono, 22050 Hz). Everything is computed from fixed notes and fixed random seeds, so every run
// writes the same bytes.
//
//   gen_audio [--assets DIR]
//
// The two tunes are written into circular buffers: notes and echoes that ring past the end
// continue at the start, so the files loop without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds each sound as a buffer of doubles and writes it out as a WAV file. The instrument
// functions add their voices to a Track through Track::render, so overlapping notes simply sum;
// reverb, soften and fadeOut then rework the whole buffer in place. That fixes the order: a voice
// added after one of those steps misses its effect. clips() pairs each file name with the function
// that builds its Track and with a target level, and main builds them one by one and hands them to
// writeWav, which scales to that level. Levels inside a clip therefore matter only relative to
// each other.
constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;

// Equal temperament: note 69 gives 440 Hz and each 12 steps double it, so 81 gives 880 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A sine partial, silent when it would fold back past the Nyquist limit (aliasing sounds harsh).
double partial(double f, double t) { return f < 9000 ? std::sin(kTau * f * t) : 0.0; }

// A xorshift generator. Its state must not be zero, because shifts and xors of zero stay zero and
// the noise would freeze. Multiplying by an odd constant keeps different seeds on different
// states, while the same seed repeats the same sequence.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761U + 12345U) {}
    double noise() {  // uniform in [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s / 2147483648.0 - 1.0;
    }
};

// A mono buffer; looping buffers wrap writes past the end to the start.
struct Track {
    std::vector<double> x;
    bool loop = false;
    Track(double seconds, bool looping) : x(static_cast<size_t>(std::lround(seconds * kRate)), 0.0), loop(looping) {}
    // The double modulo handles a negative index, since % keeps the sign in C++: with n = 100, -1
    // gives -1, then 99. A looping track must hold at least one sample or the modulo divides by
    // zero. Without looping, samples outside the buffer are dropped, so a voice may ring longer
    // than its clip.
    void add(long i, double v) {
        long n = static_cast<long>(x.size());
        if (loop) i = ((i % n) + n) % n;
        if (i >= 0 && i < n) x[static_cast<size_t>(i)] += v;
    }
    // Runs gen(t) for t = 0 .. dur seconds, added from time `at`.
    void render(double at, double dur, const std::function<double(double)>& gen) {
        // Time restarts at 0 for each voice, so a generator never needs to know where it sits in
        // the track. It is called once per sample and in order, even for samples that add() drops;
        // the noise and filter voices rely on this because they carry state from call to call.
        long start = std::lround(at * kRate), len = std::lround(dur * kRate);
        for (long i = 0; i < len; ++i) add(start + i, gen(static_cast<double>(i) / kRate));
    }
};

// The decay is a time constant, not a length: one decay after the attack the level is about 37%.
// With an attack of 0 the first branch is never taken for t >= 0, which avoids dividing by zero.
double env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}
// Attack, hold at 1 until `len`, then release.
double envHold(double t, double attack, double len, double release) {
    // The release multiplies whatever the attack has reached, so a note with len shorter than its
    // attack starts to die away before it gets to full level. The release never reaches zero by
    // itself, so callers render for some time past len.
    double a = t < attack ? t / attack : 1.0;
    if (t > len) a *= std::exp(-(t - len) / release);
    return a;
}

// ---- Instruments -----------------------------------------------------------------------------

// Kalimba-like pluck: a sine with a short inharmonic tine partial.
void kalimba(Track& tr, double at, double note, double vel, double decay = 0.45) {
    double f = midiHz(note);
    // Six time constants leave about 0.25% of the level, so cutting the voice there makes no
    // click. The default decay of 0.45 renders 2.7 seconds.
    tr.render(at, decay * 6, [=](double t) {
        double e = env(t, 0.004, decay);
        double tine = std::exp(-t / 0.05) * 0.35 * partial(f * 5.95, t);
        return vel * e * (std::sin(kTau * f * t) + 0.18 * partial(2 * f, t) * std::exp(-t / 0.2) + tine);
    });
}
// Marimba-like: fundamental plus the fourth harmonic, both damped.
void marimba(Track& tr, double at, double note, double vel) {
    double f = midiHz(note);
    // 1.6 seconds is five times the slowest decay, 0.32, which leaves under 1% at the cut.
    tr.render(at, 1.6, [=](double t) {
        double a = t < 0.003 ? t / 0.003 : 1.0;
        return vel * a *
               (std::sin(kTau * f * t) * std::exp(-t / 0.32) + 0.3 * partial(3.99 * f, t) * std::exp(-t / 0.07) +
                0.08 * partial(9.2 * f, t) * std::exp(-t / 0.02));
    });
}
// Soft flute-ish lead with a gentle vibrato.
void flute(Track& tr, double at, double note, double len, double vel) {
    double f = midiHz(note);
    tr.render(at, len + 0.6, [=](double t) {
        // The vibrato grows in over the first 0.3 seconds, so the start of a note is steady in
        // pitch.
        double vib = 1 + 0.004 * std::sin(kTau * 5.2 * t) * std::min(1.0, t / 0.3);
        double ph = kTau * f * vib * t;
        return vel * envHold(t, 0.05, len, 0.12) * (std::sin(ph) + 0.12 * std::sin(2 * ph) + 0.05 * std::sin(3 * ph));
    });
}
// Warm pad: detuned sines with a slow swell.
void pad(Track& tr, double at, const std::vector<double>& notes, double len, double vel) {
    for (size_t k = 0; k < notes.size(); ++k) {
        double f = midiHz(notes[k]);
        tr.render(at, len + 1.2, [=](double t) {
            double e = envHold(t, 0.6, len, 0.5);
            // The second sine is 0.3% sharp and beats slowly against the first: at note 60, about
            // 262 Hz, that is roughly 0.8 beats a second. Adding k shifts its phase by a different
            // amount for each chord note, so their beats do not line up at the start. Dividing by
            // 2.2, the sum of the three weights, keeps a single note within vel.
            return vel * e * (std::sin(kTau * f * t) + std::sin(kTau * f * 1.003 * t + k) + 0.2 * std::sin(kTau * 2 * f * t)) / 2.2;
        });
    }
}
void bass(Track& tr, double at, double note, double len, double vel) {
    double f = midiHz(note);
    tr.render(at, len + 0.4, [=](double t) {
        double e = envHold(t, 0.01, len, 0.08) * (0.75 + 0.25 * std::exp(-t / 0.15));
        double s = std::sin(kTau * f * t) + 0.3 * std::sin(kTau * 2 * f * t) + 0.08 * std::sin(kTau * 3 * f * t);
        // tanh rounds off the peaks of the summed sines, which adds harmonics and bounds the
        // voice: whatever s is, the result stays below vel / 1.1.
        return vel * e * std::tanh(1.3 * s) / 1.1;
    });
}
void kick(Track& tr, double at, double vel) {
    tr.render(at, 0.4, [=](double t) {
        // This phase is the integral of a falling frequency, 48 + 70 * exp(-t / 0.03), so the drum
        // starts at 118 Hz and settles at 48 Hz. Multiplying the momentary frequency by t instead
        // would bend the pitch differently. The phase starts at 0, so the hit needs no attack
        // ramp.
        double ph = kTau * (48 * t + 70 * 0.03 * (1 - std::exp(-t / 0.03)));
        return vel * std::exp(-t / 0.12) * std::sin(ph);
    });
}
// Filtered noise: shaker (bright, short) or brush (darker).
void noiseHit(Track& tr, double at, double vel, double decay, double cutoff, uint32_t seed, bool highpass = true) {
    // The lambda holds this generator by reference, which is valid because render finishes before
    // the function returns. The filter memory lp is captured by value and, since the lambda is
    // mutable, lives on inside it between samples.
    Rng r(seed);
    // Coefficient of a one-pole low-pass: the share of the gap to the input that is closed at each
    // sample. A cutoff of 3000 Hz gives about 0.57. The high-pass version is the input minus this
    // low-pass.
    double lp = 0, a = 1 - std::exp(-kTau * cutoff / kRate);
    tr.render(at, decay * 7, [=, &r](double t) mutable {
        double n = r.noise();
        lp += a * (n - lp);
        double v = highpass ? n - lp : lp;
        return vel * env(t, 0.002, decay) * v;
    });
}
void woodblock(Track& tr, double at, double f, double vel) {
    tr.render(at, 0.3, [=](double t) {
        double e = std::exp(-t / 0.035);
        return vel * (e * std::sin(kTau * f * t) + 0.5 * std::exp(-t / 0.015) * partial(f * 2.7, t) +
                      0.3 * std::exp(-t / 0.004) * partial(f * 6.1, t));
    });
}
// Bell: inharmonic partials with long, bright decays (coins, dings).
void bell(Track& tr, double at, double f, double vel, double decay = 0.6) {
    // The three arrays are read by the same index: frequency ratio, level and share of the decay
    // time, so higher partials fade sooner. partial() mutes those from 9000 Hz up: at f = 1568 the
    // third, 8467 Hz, still sounds and the fourth, about 14000 Hz, does not.
    const double ratio[] = {1.0, 2.76, 5.40, 8.93}, amp[] = {1.0, 0.5, 0.25, 0.12}, dk[] = {1.0, 0.55, 0.3, 0.15};
    tr.render(at, decay * 6, [=](double t) {
        double a = t < 0.002 ? t / 0.002 : 1.0, s = 0;
        for (int i = 0; i < 4; ++i) s += amp[i] * std::exp(-t / (decay * dk[i])) * partial(f * ratio[i], t);
        return vel * a * s / 1.6;
    });
}
// A sine whose pitch glides from f0 to f1 over its length.
void glide(Track& tr, double at, double f0, double f1, double len, double vel, double attack = 0.01) {
    tr.render(at, len + 0.15, [=](double t) {
        double u = std::min(t / len, 1.0);
        // Integral of a frequency that moves in a straight line from f0 to f1. Within the glide, u
        // * u * len / 2 equals t * t / (2 * len); after it, u stays 1 and the extra t - len keeps
        // the tone at f1 during the release. Both forms give len / 2 at t = len, so the phase has
        // no jump there.
        double ph = kTau * (f0 * t + (f1 - f0) * (u * u * len / 2 + (t > len ? (t - len) : 0)));
        double e = envHold(t, attack, len, 0.04);
        return vel * e * (std::sin(ph) + 0.15 * std::sin(2 * ph));
    });
}
// Noise swept through a resonant band-pass (whooshes).
void whoosh(Track& tr, double at, double len, double f0, double f1, double vel, uint32_t seed) {
    Rng r(seed);
    double low = 0, band = 0;
    tr.render(at, len, [=, &r](double t) mutable {
        // The sweep is even in pitch rather than in hertz: from 2400 to 500 the middle is about
        // 1095 Hz, not 1450. Both ends must be above zero for the ratio and the power to work.
        double u = t / len, f = f0 * std::pow(f1 / f0, u);
        double k = 2 * std::sin(kTau / 2 * f / kRate), q = 0.35;
        double n = r.noise();
        // A state-variable filter: low uses the band value of the previous sample, high uses the
        // new low, and band uses the new high, so these steps cannot be reordered. A smaller q
        // damps less and makes the resonance sharper.
        low += k * band;
        double high = n - low - q * band;
        band += k * high;
        // The half sine rises from 0 and returns to 0 at len, so the noise needs no other
        // envelope.
        return vel * std::sin(3.14159 * u) * band;
    });
}

// ---- Mixing and output -----------------------------------------------------------------------

// A small reverb: four combs and two all-passes. Looping buffers are run twice round so the
// tail at the end also colours the start.
void reverb(Track& tr, double wet, double room) {
    const int combLen[] = {1116, 1188, 1277, 1356}, apLen[] = {556, 441};
    size_t n = tr.x.size();
    std::vector<std::vector<double>> comb(4), ap(2);
    // Delay lengths are in samples and are halved here: 1116 becomes 558, about 25 ms at this
    // rate. The unequal lengths keep the repeats of the four combs from falling together.
    for (int i = 0; i < 4; ++i) comb[i].assign(combLen[i] / 2, 0.0);
    for (int i = 0; i < 2; ++i) ap[i].assign(apLen[i] / 2, 0.0);
    size_t ci[4] = {0, 0, 0, 0}, ai[2] = {0, 0};
    double damp[4] = {0, 0, 0, 0};
    std::vector<double> out(n, 0.0);
    int passes = tr.loop ? 2 : 1;
    size_t total = tr.loop ? n * passes : n;
    for (size_t k = 0; k < total; ++k) {
        double in = tr.x[k % n] * 0.2, s = 0;
        for (int i = 0; i < 4; ++i) {
            double y = comb[i][ci[i]];
            // A low-pass inside the feedback path makes each repeat duller than the one before.
            // Its gain at low frequencies is 1, so room alone sets how fast the tail dies and must
            // stay below 1, or the tail would not decay.
            damp[i] = y * 0.6 + damp[i] * 0.4;
            comb[i][ci[i]] = in + damp[i] * room;
            ci[i] = (ci[i] + 1) % comb[i].size();
            s += y;
        }
        for (int i = 0; i < 2; ++i) {
            // The old delayed value must be read before its slot is overwritten, as it feeds both
            // the new stored value and the output.
            double b = ap[i][ai[i]];
            ap[i][ai[i]] = s + b * 0.5;
            s = b - s * 0.5;
            ai[i] = (ai[i] + 1) % ap[i].size();
        }
        // Only the last n steps are kept. For a loop the first round just fills the delay lines
        // with the sound of the tune's end. The input must stay dry until both rounds are over,
        // which is why the result is collected in out and mixed in afterwards.
        if (k >= total - n) out[k % n] = s;
    }
    for (size_t k = 0; k < n; ++k) tr.x[k] += wet * out[k];
}

// Gentle low-pass to take the edge off (one pole, run twice round for loops).
void soften(Track& tr, double cutoff) {
    double a = 1 - std::exp(-kTau * cutoff / kRate), y = 0;
    size_t n = tr.x.size();
    std::vector<double> out(n);
    int passes = tr.loop ? 2 : 1;
    // In a loop, y enters the second round holding the value from the end of the tune, so the
    // filtered start joins the end without a step. With one pass the test below is true for every
    // k.
    for (size_t k = 0; k < n * passes; ++k) {
        y += a * (tr.x[k % n] - y);
        if (k >= n * (passes - 1)) out[k % n] = y;
    }
    tr.x = out;
}

// Fades the last part of the clip and also ramps up its first 40 samples, about 2 ms, so that a
// voice starting abruptly does not click. If the clip is shorter than the fade, the whole clip is
// faded. It belongs after the last voice, and not on a looping track, where it would leave a dip
// at the seam.
void fadeOut(Track& tr, double seconds) {
    size_t n = tr.x.size(), m = std::min(n, static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < m; ++i) tr.x[n - m + i] *= 1.0 - static_cast<double>(i) / m;
    size_t in = std::min<size_t>(n, 40);
    for (size_t i = 0; i < in; ++i) tr.x[i] *= static_cast<double>(i) / in;
}

bool writeWav(const fs::path& path, Track& tr, double peak) {
    // The small floor keeps the gain finite when the track is silent; the output is then all
    // zeros.
    double m = 1e-9;
    for (double v : tr.x) m = std::max(m, std::fabs(v));
    double g = peak / m;
    std::vector<int16_t> pcm(tr.x.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        double v = tr.x[i] * g;
        // The curve maps 1 to 1 but lifts the levels below it, so the loudest written sample is
        // above the given peak: 0.62 becomes about 0.74, or roughly 23,700 of the 32,000 used as
        // full scale.
        v = std::tanh(v * 1.1) / std::tanh(1.1);  // soft knee near full scale
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000));
    }
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Both helpers write the number as it lies in memory. WAV fields are little-endian, so this
    // needs a little-endian machine, and so does the block of samples at the end.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, so the file is 44 bytes plus the samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, then bytes per sample frame, then bits per sample. All three follow from
    // mono 16-bit samples and must change together with the format.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    return static_cast<bool>(out);
}

// ---- Music -----------------------------------------------------------------------------------

struct Note {
    // Start and length are in beats and are turned into seconds only when played. The plucked and
    // struck instruments take no length, so for them len only helps to choose which notes get a
    // second voice.
    double beat, len, midi;
};

// Menu tune: C major pentatonic, kalimba over a soft pad, 100 beats a minute, 8 bars.
Track menuTune() {
    // A beat lasts 0.6 seconds, so the 32 beats make 19.2 seconds. The buffer must be a whole
    // number of bars for the loop to keep time.
    const double bpm = 100, spb = 60 / bpm;
    Track tr(32 * spb, true);
    const std::vector<Note> melody = {
        {0, 1, 76},   {1, 1, 79},   {2, .5, 81},  {2.5, .5, 79}, {3, 1, 76},  {4, 1.5, 72},  {5.5, .5, 74},
        {6, 1, 76},   {7, 1, 69},   {8, 1, 72},   {9, .5, 74},   {9.5, .5, 76}, {10, 1.5, 79}, {11.5, .5, 76},
        {12, 1, 74},  {13, 1, 76},  {14, 2, 74},  {16, 1, 76},   {17, 1, 79}, {18, .5, 84},  {18.5, .5, 81},
        {19, 1, 79},  {20, 1, 81},  {21, .5, 79}, {21.5, .5, 76}, {22, 2, 72}, {24, 1, 69},  {25, 1, 72},
        {26, 1, 74},  {27, 1, 76},  {28, 1.5, 74}, {29.5, .5, 72}, {30, 2, 72},
    };
    // The last note starts at 18 seconds and rings for 2.52, so about 1.3 seconds of it land at
    // the start of the buffer.
    for (auto& n : melody) kalimba(tr, n.beat * spb, n.midi, 0.55, 0.42);
    // An echo an octave down, quieter, on the off-beat: a soft answering voice.
    for (auto& n : melody)
        if (n.len >= 1) kalimba(tr, (n.beat + 0.5) * spb, n.midi - 12, 0.16, 0.3);
    const std::vector<std::vector<double>> chords = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    // Bass roots, matched to the chords by index. The four bars are played twice; the bass adds 7
    // semitones for the fifth and 12 for the octave.
    const double roots[] = {48, 45, 41, 43};
    for (int bar = 0; bar < 8; ++bar) {
        int c = bar % 4;
        double b0 = bar * 4;
        pad(tr, b0 * spb, chords[c], 4 * spb - 0.1, 0.11);
        bass(tr, b0 * spb, roots[c], 1.4 * spb, 0.42);
        bass(tr, (b0 + 2) * spb, roots[c] + 7, 0.9 * spb, 0.32);
        bass(tr, (b0 + 3.5) * spb, roots[c] + 12, 0.4 * spb, 0.25);
        kick(tr, b0 * spb, 0.5);
        kick(tr, (b0 + 2) * spb, 0.35);
        woodblock(tr, (b0 + 1.5) * spb, 820, 0.12);
        woodblock(tr, (b0 + 3.5) * spb, 1020, 0.1);
        // Eight half-beat hits in each bar, the off-beat ones louder. The seeds run from 100 to
        // 163 without repeats, so no two hits are the same noise.
        for (int e = 0; e < 8; ++e)
            noiseHit(tr, (b0 + e * 0.5) * spb, e % 2 ? 0.06 : 0.035, 0.025, 3000, 100 + bar * 8 + e);
    }
    // The reverb comes first so that the low-pass also darkens its tail.
    reverb(tr, 0.5, 0.78);
    soften(tr, 6500);
    return tr;
}

// Board tune: G major pentatonic, marimba and flute, 112 beats a minute, 8 bars.
Track boardTune() {
    const double bpm = 112, spb = 60 / bpm;
    Track tr(32 * spb, true);
    const std::vector<Note> melody = {
        {0, .5, 79},  {0.5, .5, 76}, {1, .5, 74},   {1.5, .5, 76}, {2, 1, 79},    {3, .5, 81},  {3.5, .5, 79},
        {4, 1, 76},   {5, .5, 74},   {5.5, .5, 71}, {6, 1.5, 74},  {7.5, .5, 76}, {8, .5, 74},  {8.5, .5, 76},
        {9, .5, 79},  {9.5, .5, 81}, {10, 1, 83},   {11, 1, 81},   {12, .5, 79},  {12.5, .5, 81}, {13, 1, 78},
        {14, 2, 74},  {16, .5, 79},  {16.5, .5, 83}, {17, 1, 86},  {18, .5, 83},  {18.5, .5, 81}, {19, 1, 79},
        {20, 1, 76},  {21, .5, 79},  {21.5, .5, 76}, {22, 1.5, 74}, {23.5, .5, 71}, {24, 1, 76}, {25, .5, 74},
        {25.5, .5, 76}, {26, 1, 79}, {27, 1, 81},   {28, 1, 78},   {29, 1, 74},   {30, 2, 79},
    };
    for (auto& n : melody) marimba(tr, n.beat * spb, n.midi, 0.5);
    // The flute doubles the long notes of the second half an octave up, softly.
    for (auto& n : melody)
        if (n.beat >= 16 && n.len >= 1) flute(tr, n.beat * spb, n.midi, n.len * spb * 0.9, 0.12);
    const std::vector<std::vector<double>> chords = {{55, 59, 62}, {52, 55, 59}, {48, 52, 55}, {50, 54, 57}};
    const double roots[] = {43, 40, 36, 38};
    for (int bar = 0; bar < 8; ++bar) {
        int c = bar % 4;
        double b0 = bar * 4;
        pad(tr, b0 * spb, chords[c], 4 * spb - 0.1, 0.08);
        // Each row is start beat within the bar, length in beats, and semitones above the root.
        // The note on beat 0 is played louder to mark the bar.
        const double pattern[][3] = {{0, 0.9, 0}, {1, 0.4, 0}, {1.5, 0.4, 7}, {2, 0.9, 12}, {3, 0.4, 7}, {3.5, 0.4, 0}};
        for (auto& p : pattern) bass(tr, (b0 + p[0]) * spb, roots[c] + p[2], p[1] * spb, p[0] == 0 ? 0.45 : 0.3);
        kick(tr, b0 * spb, 0.55);
        kick(tr, (b0 + 2) * spb, 0.45);
        // Longer, lower-cut noise on the second and fourth beats. The seeds from 500 and 600 stay
        // clear of the 200 to 263 used by the half-beat hits.
        noiseHit(tr, (b0 + 1) * spb, 0.12, 0.06, 1800, 500 + bar, true);
        noiseHit(tr, (b0 + 3) * spb, 0.12, 0.06, 1800, 600 + bar, true);
        for (int e = 0; e < 8; ++e)
            noiseHit(tr, (b0 + e * 0.5) * spb, e % 2 ? 0.055 : 0.03, 0.02, 3500, 200 + bar * 8 + e);
        woodblock(tr, (b0 + 2.5) * spb, 900, 0.08);
    }
    reverb(tr, 0.42, 0.75);
    soften(tr, 6500);
    return tr;
}

// ---- Effects ---------------------------------------------------------------------------------

Track fx(double seconds) { return Track(seconds, false); }

// The name is the file name without its extension. make runs only when the clip is wanted, so just
// one finished Track need be in memory at a time, and peak is the level passed to writeWav.
struct Clip {
    const char* name;
    std::function<Track()> make;
    double peak;
};

// The effects each end with fadeOut because they are cut at a fixed length; the two tunes do not,
// since they loop. Effects that overlap several voices need no level care beyond their balance, as
// the sum is scaled later.
std::vector<Clip> clips() {
    return {
        {"main", menuTune, 0.62},
        {"main1", boardTune, 0.62},
        {"animal_walk", [] {  // pitter-patter of small feet
             Track t = fx(1.3);
             for (int i = 0; i < 6; ++i) {
                 double at = 0.02 + i * 0.2;
                 // The pitch falls to 110 Hz from 200 or 230 in turn, so successive steps differ.
                 // The last starts at 1.02 seconds and its glide ends by 1.23, inside the
                 // 1.3-second clip.
                 glide(t, at, i % 2 ? 230 : 200, 110, 0.06, 0.7, 0.002);
                 noiseHit(t, at, 0.18, 0.03, 900, 10 + i, false);
                 woodblock(t, at + 0.005, i % 2 ? 1500 : 1350, 0.12);
             }
             fadeOut(t, 0.1);
             return t;
         }, 0.7},
        {"browl_drops", [] {  // a ceramic bowl set down: clinks that settle
             Track t = fx(1.1);
             const double when[] = {0.0, 0.16, 0.27, 0.34}, vel[] = {1.0, 0.5, 0.3, 0.18};
             for (int i = 0; i < 4; ++i) {
                 bell(t, when[i], 1480 - i * 20, vel[i], 0.18);
                 bell(t, when[i], 2210, vel[i] * 0.4, 0.1);
                 noiseHit(t, when[i], 0.25 * vel[i], 0.01, 2500, 20 + i);
             }
             fadeOut(t, 0.2);
             return t;
         }, 0.75},
        {"cartoonshow", [] {  // a cheerful ta-da for the story
             Track t = fx(1.6);
             const double notes[] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i) kalimba(t, i * 0.09, notes[i], 0.7, 0.5);
             for (double n : {72.0, 76.0, 79.0, 84.0}) kalimba(t, 0.42, n, 0.4, 0.7);
             for (int i = 0; i < 5; ++i) bell(t, 0.45 + i * 0.06, 2600 + i * 300, 0.12, 0.25);
             fadeOut(t, 0.3);
             return t;
         }, 0.75},
        {"close_window", [] {  // a soft downward whoosh and a small pop
             Track t = fx(0.45);
             whoosh(t, 0, 0.25, 2400, 500, 1.0, 31);
             glide(t, 0.18, 520, 260, 0.08, 0.6, 0.003);
             fadeOut(t, 0.1);
             return t;
         }, 0.65},
        {"coinchange", [] {  // two bright coin pings
             Track t = fx(0.6);
             bell(t, 0, 1568, 0.8, 0.15);
             bell(t, 0.07, 2093, 1.0, 0.22);
             fadeOut(t, 0.1);
             return t;
         }, 0.7},
        {"coinend", [] {  // coins landing on the counter with a shimmer
             Track t = fx(1.0);
             bell(t, 0, 1760, 0.9, 0.25);
             bell(t, 0.05, 2217, 0.8, 0.3);
             bell(t, 0.1, 2637, 0.7, 0.35);
             for (int i = 0; i < 6; ++i) noiseHit(t, 0.02 + i * 0.035, 0.08, 0.012, 5000, 40 + i);
             fadeOut(t, 0.2);
             return t;
         }, 0.75},
        {"ding", [] {
             Track t = fx(1.2);
             bell(t, 0, 1568, 1.0, 0.5);
             fadeOut(t, 0.2);
             return t;
         }, 0.7},
        {"exchangePos", [] {  // swish up, swish down: two things trade places
             Track t = fx(0.4);
             glide(t, 0, 420, 880, 0.1, 0.6);
             // Takes over at 880 Hz just as the first glide reaches it and begins its release, so
             // the two sound like one movement.
             glide(t, 0.1, 880, 500, 0.1, 0.5);
             whoosh(t, 0, 0.22, 900, 3000, 0.4, 51);
             fadeOut(t, 0.06);
             return t;
         }, 0.65},
        {"limin1day", [] {  // a gentle two-tone reminder, twice
             Track t = fx(1.2);
             for (int k = 0; k < 2; ++k) {
                 marimba(t, k * 0.42, 81, 0.8);
                 marimba(t, k * 0.42 + 0.16, 76, 0.7);
             }
             fadeOut(t, 0.25);
             return t;
         }, 0.7},
        {"lose", [] {  // a descending, sighing phrase
             Track t = fx(2.0);
             const double notes[] = {67, 66, 65};
             for (int i = 0; i < 3; ++i) flute(t, i * 0.34, notes[i], 0.26, 0.6);
             // Continues the falling phrase one semitone below the last flute note, at 3 * 0.34 =
             // 1.02 seconds. It is written out here because its pitch sinks while it sounds, which
             // flute() cannot do.
             t.render(1.02, 0.95, [](double tt) {
                 double f = midiHz(64) * (1 - 0.06 * tt) * (1 + 0.012 * std::sin(kTau * 6 * tt));
                 return 0.6 * envHold(tt, 0.04, 0.6, 0.15) * std::sin(kTau * f * tt);
             });
             for (int i = 0; i < 3; ++i) bass(t, i * 0.34, 40 - i, 0.3, 0.3);
             fadeOut(t, 0.3);
             return t;
         }, 0.7},
        {"merge", [] {  // a rising sparkle
             Track t = fx(1.1);
             const double notes[] = {72, 76, 79, 84, 88, 91};
             for (int i = 0; i < 6; ++i) kalimba(t, i * 0.045, notes[i], 0.5 + 0.05 * i, 0.3);
             glide(t, 0, 500, 1500, 0.25, 0.25);
             // From the third bell on, at 3320 Hz, even the second partial passes 9000 Hz and is
             // muted, so the higher ones are plain sines.
             for (int i = 0; i < 6; ++i) bell(t, 0.28 + i * 0.05, 2800 + 260 * i, 0.15, 0.2);
             fadeOut(t, 0.25);
             return t;
         }, 0.75},
        {"selectpanel", [] {  // a panel opens with a bright chord
             Track t = fx(0.9);
             whoosh(t, 0, 0.18, 600, 2600, 0.5, 61);
             for (double n : {76.0, 79.0, 84.0}) kalimba(t, 0.12, n, 0.45, 0.4);
             fadeOut(t, 0.2);
             return t;
         }, 0.7},
        {"showfood", [] {  // foods hop onto their plates
             Track t = fx(0.9);
             const double notes[] = {67, 72, 76, 79};
             for (int i = 0; i < 4; ++i) {
                 // Slides up from 80% of the note's frequency, about 314 to 392 Hz for note 67;
                 // the pluck at the target pitch enters while the slide is still rising.
                 glide(t, i * 0.09, midiHz(notes[i]) * 0.8, midiHz(notes[i]), 0.05, 0.5, 0.003);
                 kalimba(t, i * 0.09 + 0.03, notes[i], 0.35, 0.18);
             }
             fadeOut(t, 0.2);
             return t;
         }, 0.7},
        {"tap", [] {
             Track t = fx(0.15);
             glide(t, 0, 900, 1300, 0.02, 0.7, 0.001);
             woodblock(t, 0, 1400, 0.3);
             fadeOut(t, 0.08);
             return t;
         }, 0.6},
        {"uishow", [] {  // a quick pop-in
             Track t = fx(0.4);
             glide(t, 0, 330, 990, 0.09, 0.6, 0.003);
             kalimba(t, 0.08, 84, 0.35, 0.15);
             fadeOut(t, 0.1);
             return t;
         }, 0.65},
        {"uishow1", [] {  // a two-note chime
             Track t = fx(0.6);
             kalimba(t, 0, 79, 0.6, 0.25);
             kalimba(t, 0.1, 86, 0.6, 0.3);
             fadeOut(t, 0.15);
             return t;
         }, 0.65},
        {"uishowslow", [] {  // a slower rising swell
             Track t = fx(1.1);
             whoosh(t, 0, 0.7, 300, 2200, 0.6, 71);
             glide(t, 0, 262, 523, 0.6, 0.3, 0.3);
             kalimba(t, 0.6, 84, 0.4, 0.35);
             fadeOut(t, 0.2);
             return t;
         }, 0.65},
        {"win", [] {  // a small fanfare
             Track t = fx(2.2);
             const double run[] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i) marimba(t, i * 0.12, run[i], 0.8);
             for (double n : {72.0, 76.0, 79.0, 84.0}) flute(t, 0.5, n, 0.8, 0.28);
             bass(t, 0.5, 48, 0.8, 0.5);
             // Four equal steps of a quarter octave, about 2093, 2489, 2960 and 3520 Hz, run
             // through twice.
             for (int i = 0; i < 8; ++i) bell(t, 0.55 + i * 0.07, 2093 * std::pow(2.0, (i % 4) / 4.0), 0.12, 0.3);
             fadeOut(t, 0.4);
             return t;
         }, 0.75},
        {"wood_drops", [] {  // wooden knocks on the counter
             Track t = fx(0.7);
             woodblock(t, 0, 420, 1.0);
             woodblock(t, 0.13, 380, 0.6);
             woodblock(t, 0.22, 400, 0.3);
             noiseHit(t, 0, 0.3, 0.02, 700, 81, false);
             fadeOut(t, 0.15);
             return t;
         }, 0.75},
    };
}

}  // namespace

int main(int argc, char** argv) {
    fs::path assets = FOODSTALL_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A final --assets without a value fails this test and gets the usage message.
        if (a == "--assets" && i + 1 < argc) assets = argv[++i];
        else {
            std::cerr << "usage: gen_audio [--assets DIR]\n";
            return 2;
        }
    }
    fs::path dir = assets / "audio";
    fs::create_directories(dir);
    for (auto& c : clips()) {
        // Clips are built and written in turn, so a failed write ends the run but leaves the files
        // already written in place.
        Track t = c.make();
        fs::path file = dir / (std::string(c.name) + ".wav");
        if (!writeWav(file, t, c.peak)) {
            std::cerr << "gen_audio: cannot write " << file << "\n";
            return 1;
        }
        std::printf("  %-12s %6.2f s\n", c.name, static_cast<double>(t.x.size()) / kRate);
    }
    return 0;
}
