// The sounds of the calculator, synthesized: short clicks for the keys, a
// buzz for a refused key, a chime when a program stops, and a few effects.
// Standard C++ only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Sounds {

inline constexpr int kSampleRate = 44100;

struct Sound {
    std::string file;             // "Click.wav" and the like
    std::vector<int16_t> samples; // mono
};

// The eight sounds the front panel plays, always the same samples.
std::vector<Sound> Synthesize();

// A RIFF WAVE file of 16-bit PCM, mono, at kSampleRate.
std::string WavBytes(const std::vector<int16_t>& samples);

} // namespace Sounds
