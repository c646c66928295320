// Writes the game's five sound cues as 16-bit mono PCM WAV files into a folder.
// The sounds are synthesised here, so the game ships no recorded audio of anyone else's.
#include "core/GameFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
constexpr int Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

using Samples = std::vector<double>;

// A tone with a quick attack and an exponential decay, added into out at a start time.
void AddTone(Samples& out, double start, double length, double frequency, double level,
             double decay, double harmonic = 0.0) {
    const int first = static_cast<int>(start * Rate);
    const int count = static_cast<int>(length * Rate);
    if (out.size() < static_cast<size_t>(first + count))
        out.resize(static_cast<size_t>(first + count), 0.0);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double attack = std::min(1.0, t / 0.004);
        const double release = std::min(1.0, (length - t) / 0.01);
        const double envelope = attack * release * std::exp(-decay * t);
        const double wave =
            std::sin(2 * Pi * frequency * t) + harmonic * std::sin(2 * Pi * 2 * frequency * t);
        out[static_cast<size_t>(first + i)] += level * envelope * wave;
    }
}

// A tone whose pitch glides from one frequency to another.
void AddGlide(Samples& out, double start, double length, double from, double to, double level) {
    const int first = static_cast<int>(start * Rate);
    const int count = static_cast<int>(length * Rate);
    if (out.size() < static_cast<size_t>(first + count))
        out.resize(static_cast<size_t>(first + count), 0.0);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / Rate;
        const double f = from + (to - from) * (t / length);
        phase += 2 * Pi * f / Rate;
        const double envelope = std::min(1.0, t / 0.01) * std::min(1.0, (length - t) / 0.03);
        out[static_cast<size_t>(first + i)] += level * envelope * std::sin(phase);
    }
}

void Put16(std::ofstream& file, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    file.write(b, 2);
}

void Put32(std::ofstream& file, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file.put(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool WriteWav(const std::string& path, const Samples& samples) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    Put32(file, 36 + dataBytes);
    file.write("WAVEfmt ", 8);
    Put32(file, 16);
    Put16(file, 1); // PCM
    Put16(file, 1); // mono
    Put32(file, Rate);
    Put32(file, Rate * 2);
    Put16(file, 2);
    Put16(file, 16);
    file.write("data", 4);
    Put32(file, dataBytes);
    for (double s : samples) {
        const double clipped = std::clamp(s, -1.0, 1.0);
        Put16(file, static_cast<std::uint16_t>(static_cast<std::int16_t>(clipped * 32000)));
    }
    return static_cast<bool>(file);
}

// One full row: a short bright chime. It holds the game while it plays, so it stays short.
Samples RowCue() {
    Samples s;
    AddTone(s, 0.0, 0.16, 1318.5, 0.45, 18.0, 0.3);
    AddTone(s, 0.03, 0.13, 1975.5, 0.25, 22.0);
    return s;
}

// Four rows at once: a rising arpeggio that ends on a held chord.
Samples FourRowCue() {
    Samples s;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; ++i)
        AddTone(s, 0.09 * i, 0.22, notes[i], 0.3, 8.0, 0.2);
    for (double f : {523.25, 659.25, 783.99, 1046.5})
        AddTone(s, 0.36, 0.5, f, 0.16, 4.5, 0.15);
    return s;
}

// The speed rose: an upward glide.
Samples SpeedCue() {
    Samples s;
    AddGlide(s, 0.0, 0.42, 330.0, 990.0, 0.4);
    return s;
}

// The item left a hole under itself: a low, dull knock.
Samples GapCue() {
    Samples s;
    AddTone(s, 0.0, 0.2, 110.0, 0.6, 16.0, 0.5);
    AddTone(s, 0.0, 0.08, 220.0, 0.2, 40.0);
    return s;
}

// A clean landing, now and then: two soft notes.
Samples CleanLandingCue() {
    Samples s;
    AddTone(s, 0.0, 0.14, 784.0, 0.35, 14.0);
    AddTone(s, 0.1, 0.2, 1046.5, 0.35, 11.0);
    return s;
}
} // namespace

int main(int argc, char* argv[]) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const struct {
        const char* name;
        std::function<Samples()> make;
    } cues[] = {
        {GameFiles::RowCue, RowCue},
        {GameFiles::FourRowCue, FourRowCue},
        {GameFiles::SpeedCue, SpeedCue},
        {GameFiles::GapCue, GapCue},
        {GameFiles::CleanLandingCue, CleanLandingCue},
    };
    for (const auto& cue : cues) {
        const std::string path = folder + "/" + cue.name;
        if (!WriteWav(path, cue.make())) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
