#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace Sounds {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// White noise in [-1, 1] from a fixed seed, so every build writes the same
// files.
class Noise {
  public:
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

  private:
    uint32_t state_ = 0x2545F491u;
};

using Signal = std::vector<double>;

// Samples of f(t) over a duration in seconds.
Signal Render(double seconds, const std::function<double(double)>& f) {
    Signal out(static_cast<std::size_t>(seconds * kSampleRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = f(static_cast<double>(i) / kSampleRate);
    return out;
}

double Decay(double t, double tau) {
    return t < 0 ? 0 : std::exp(-t / tau);
}

// Rises over attack seconds, holds, and falls over release seconds to end.
double Gate(double t, double start, double end, double attack, double release) {
    if (t < start || t >= end)
        return 0;
    return std::min({1.0, (t - start) / attack, (end - t) / release});
}

double Sine(double t, double hz) {
    return std::sin(kTwoPi * hz * t);
}

// Scaled so that its loudest sample is peak (of full scale), then to
// 16-bit samples.
std::vector<int16_t> ToPcm(const Signal& signal, double peak) {
    double loudest = 1e-9;
    for (double s : signal)
        loudest = std::max(loudest, std::abs(s));
    std::vector<int16_t> pcm;
    pcm.reserve(signal.size());
    for (double s : signal) {
        const double v = std::round(s / loudest * peak * 32767.0);
        pcm.push_back(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
    }
    return pcm;
}

Signal Click(double hz, double seconds) {
    Noise noise;
    return Render(seconds, [&](double t) {
        return 0.6 * noise.Next() * Decay(t, 0.0012) + 0.5 * Sine(t, hz) * Decay(t, 0.0035) +
               0.3 * Sine(t, hz * 0.41) * Decay(t, 0.006);
    });
}

// Two short pulses of a reedy tone: odd harmonics of a low note.
Signal ErrorBuzz() {
    return Render(0.3, [](double t) {
        const double gate = Gate(t, 0, 0.12, 0.004, 0.01) + Gate(t, 0.16, 0.28, 0.004, 0.01);
        double tone = 0;
        for (int k = 1; k <= 15; k += 2)
            tone += Sine(t, 180.0 * k) / k;
        return gate * tone;
    });
}

// A struck glass: a few inharmonic partials, the high ones dying first.
Signal Chime() {
    return Render(1.4, [](double t) {
        const double attack = std::min(1.0, t / 0.002);
        return attack * (Sine(t, 1568) * Decay(t, 0.55) + 0.5 * Sine(t, 1568 * 2.32) * Decay(t, 0.28) +
                         0.25 * Sine(t, 1568 * 4.25) * Decay(t, 0.12));
    });
}

// A falling two-note signal.
Signal TwoTone() {
    return Render(0.23, [](double t) {
        const double first = Gate(t, 0, 0.1, 0.004, 0.02) * (Sine(t, 988) + 0.2 * Sine(t, 1976));
        const double second = Gate(t, 0.11, 0.23, 0.004, 0.04) * (Sine(t, 740) + 0.2 * Sine(t, 1480));
        return first + second;
    });
}

// A dull thump and a metallic snap a moment later.
Signal Stapler() {
    Noise noise;
    return Render(0.18, [&](double t) {
        const double thump = Sine(t, 110 - 40 * t) * Decay(t, 0.03);
        const double grip = noise.Next() * Decay(t, 0.004);
        const double snap = (0.6 * noise.Next() + Sine(t, 3400)) * Decay(t - 0.045, 0.006) * (t >= 0.045);
        return thump + 0.5 * grip + 0.6 * snap;
    });
}

// A breath of air: noise through a low-pass whose corner sweeps up and back.
Signal Whoosh() {
    Noise noise;
    double low = 0;
    const double seconds = 0.35;
    return Render(seconds, [&](double t) {
        const double phase = t / seconds;
        const double corner = 300 + 3700 * std::sin(std::numbers::pi * phase);
        const double alpha = 1 - std::exp(-kTwoPi * corner / kSampleRate);
        low += alpha * (noise.Next() - low);
        return low * std::sin(std::numbers::pi * phase);
    });
}

// A carriage return: a run of ratchet clicks, then a small bell.
Signal CarriageReturn() {
    Noise noise;
    return Render(0.5, [&](double t) {
        double ratchet = 0;
        for (int k = 0; k < 6; ++k) {
            const double start = 0.025 * k;
            if (t >= start)
                ratchet += (noise.Next() * 0.7 + Sine(t, 2600)) * Decay(t - start, 0.003);
        }
        const double bell =
            t >= 0.2 ? Sine(t, 2093) * Decay(t - 0.2, 0.22) * std::min(1.0, (t - 0.2) / 0.002) : 0;
        return 0.5 * ratchet + bell;
    });
}

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

} // namespace

std::vector<Sound> Synthesize() {
    return {
        {"Click.wav", ToPcm(Click(2200, 0.018), 0.7)}, {"ClickUp.wav", ToPcm(Click(3000, 0.014), 0.45)},
        {"Error.wav", ToPcm(ErrorBuzz(), 0.6)},        {"Glass.wav", ToPcm(Chime(), 0.6)},
        {"RunStop.wav", ToPcm(TwoTone(), 0.5)},        {"StaplerDown.wav", ToPcm(Stapler(), 0.7)},
        {"Swift.wav", ToPcm(Whoosh(), 0.5)},           {"TypeReturn.wav", ToPcm(CarriageReturn(), 0.55)},
    };
}

std::string WavBytes(const std::vector<int16_t>& samples) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutLe(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4); // size of the format chunk
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kSampleRate, 4);
    PutLe(out, kSampleRate * 2, 4); // bytes per second
    PutLe(out, 2, 2);               // bytes per frame
    PutLe(out, 16, 2);              // bits per sample
    out += "data";
    PutLe(out, dataBytes, 4);
    for (int16_t sample : samples)
        PutLe(out, static_cast<uint16_t>(sample), 2);
    return out;
}

} // namespace Sounds
