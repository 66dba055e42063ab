// The clips: short tones, bells and noise bursts with smooth envelopes, peaking well below full scale.
#include "content/assetgen/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>

namespace assetgen {
namespace {

// Builds short mono clips by adding tones and noise bursts into one float buffer, then stores them
// as 16-bit WAV. SynthesiseClip looks a name up in the recipe table and runs its function, which
// makes a Clip, layers Tone and Noise on it and ends with Finish. Finish scales the whole mix to a
// common peak, so the amplitudes in a recipe only matter relative to each other. The noise
// generator starts from a fixed state, so a recipe repeats the same noise on every run.
constexpr float pi = 3.14159265f;
constexpr float peak = 0.7f; // about -3 dB: no clipping once a source's volume is applied

enum class Wave { Sine, Bell, Soft, Triangle };

// A mix buffer whose length is fixed at construction. Tone and Noise add to what is already there,
// so layers may overlap. Finish has to come last, because a layer added after it would miss the
// scaling and the fades.
class Clip {
public:
    explicit Clip(float seconds) : samples_(static_cast<std::size_t>(seconds * sampleRate)) {}

    // A tone from `start` lasting `length` seconds, gliding from f0 to f1, with a short attack and an
    // exponential decay of time constant `decay`.
    Clip& Tone(float start, float length, float f0, float f1, float amp, float decay,
               Wave wave = Wave::Sine) {
        double phase = 0;
        ForSpan(start, length, [&](std::size_t i, float t) {
            const float f = f0 + (f1 - f0) * (t / length);
            // Summing the phase from the momentary frequency keeps a glide true. With sin(2 * pi *
            // f * t) and a moving f, a glide from 400 to 1600 Hz would end at 2800. The sum must
            // not be wrapped at 2 * pi, since Bell multiplies it by 2.76 and 5.4 and its partials
            // would jump.
            phase += 2 * pi * f / sampleRate;
            samples_[i] += amp * Envelope(t, length, decay) * Shape(wave, static_cast<float>(phase), t);
        });
        return *this;
    }

    // Filtered noise: `lowpass` 0..1 keeps that much of each new sample (smaller is darker);
    // `sweep` raises the low-pass towards 1 over the burst.
    Clip& Noise(float start, float length, float amp, float decay, float lowpass, bool highpass = false,
                float sweep = 0) {
        // The filter starts from zero for each burst while state_ carries on, so two bursts in one
        // clip get different noise and swapping them changes the samples.
        float low = 0, previous = 0;
        ForSpan(start, length, [&](std::size_t i, float t) {
            state_ = state_ * 1664525u + 1013904223u;
            // Drops the low bits, which repeat with short periods in this kind of generator. The
            // 24 bits kept fit a float exactly and map to -1 up to just below 1.
            const float white = (state_ >> 8) / static_cast<float>(1 << 24) * 2 - 1;
            // Contract's 0.02 with a sweep of 0.5 climbs to 0.52. At the cap of 1 the white noise
            // passes unfiltered; a larger k would overshoot it.
            const float k = std::min(1.0f, lowpass + sweep * (t / length));
            low += k * (white - low);
            // The high-pass is the step between neighbouring filtered samples, so `previous` may
            // only be updated after this line.
            const float out = highpass ? low - previous : low;
            previous = low;
            samples_[i] += amp * Envelope(t, length, decay) * out;
        });
        return *this;
    }

    // Scales and fades samples_ in place and returns a copy, so a second call would fade the ends
    // twice.
    std::vector<float> Finish() {
        float loudest = 0;
        for (float s : samples_)
            loudest = std::max(loudest, std::abs(s));
        // A silent clip gets gain 0 instead of a division by zero.
        const float gain = loudest > 0 ? peak / loudest : 0;
        // At most 88 samples (2 ms) and at most a quarter of the clip, so the two fades cannot
        // overlap. Below four samples the fade is 0 and neither branch in the loop divides by it.
        const std::size_t fade = std::min<std::size_t>(samples_.size() / 4, sampleRate / 500);
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            float s = samples_[i] * gain;
            if (i < fade) s *= static_cast<float>(i) / fade;
            if (samples_.size() - i <= fade) s *= static_cast<float>(samples_.size() - i - 1) / fade;
            samples_[i] = s;
        }
        return samples_;
    }

private:
    // Passes each sample's index and its time since the span's start. Samples past the clip's end
    // are dropped; a layer cut that way loses its release and relies on the closing fade in
    // Finish. Neither start nor length may be negative, as both are cast to an unsigned type.
    void ForSpan(float start, float length, const std::function<void(std::size_t, float)>& step) {
        const std::size_t first = static_cast<std::size_t>(start * sampleRate);
        const std::size_t count = static_cast<std::size_t>(length * sampleRate);
        for (std::size_t n = 0; n < count && first + n < samples_.size(); ++n)
            step(first + n, static_cast<float>(n) / sampleRate);
    }

    // A 2 ms attack, the decay, and a 5 ms release so no sound stops with a click.
    static float Envelope(float t, float length, float decay) {
        // The smallest of full level, attack and release applies. In a 4 ms burst the two ramps
        // cross after about 1.1 ms, so it tops out near 0.57 before the decay.
        return std::min({1.0f, t / 0.002f, (length - t) / 0.005f}) * std::exp(-t / decay);
    }

    static float Shape(Wave wave, float phase, float t) {
        switch (wave) {
        case Wave::Bell:
            // The upper partials are not whole multiples of the tone and die away first: after 0.1
            // s the 0.4 is down to about 0.05, leaving almost a pure sine.
            return std::sin(phase) + 0.4f * std::sin(phase * 2.76f) * std::exp(-t / 0.05f) +
                   0.2f * std::sin(phase * 5.4f) * std::exp(-t / 0.02f);
        case Wave::Soft:
            return std::sin(phase) + std::sin(phase * 3) / 3 + std::sin(phase * 5) / 5;
        case Wave::Triangle:
            // asin(sin(phase)) folds the phase into a triangle between -pi/2 and pi/2, which 2 /
            // pi scales to -1..1.
            return 2 / pi * std::asin(std::sin(phase));
        case Wave::Sine:
            break;
        }
        return std::sin(phase);
    }

    std::vector<float> samples_;
    std::uint32_t state_ = 12345;
};

// The table is built on the first call and kept. It holds functions, so only the clip asked for is
// computed. Keys are case-sensitive and must match clipNames.
const std::map<std::string, std::function<std::vector<float>()>>& Recipes() {
    static const std::map<std::string, std::function<std::vector<float>()>> recipes{
        {"Click",
         [] {
             return Clip(0.05f)
                 .Noise(0, 0.012f, 1, 0.003f, 0.9f, true)
                 .Tone(0, 0.03f, 2200, 2000, 0.6f, 0.006f)
                 .Finish();
         }},
        {"clicktabs",
         [] {
             return Clip(0.07f)
                 .Tone(0, 0.06f, 1400, 1100, 1, 0.012f)
                 .Noise(0, 0.01f, 0.3f, 0.003f, 0.5f)
                 .Finish();
         }},
        {"BuySom",
         [] {
             return Clip(0.6f)
                 .Tone(0, 0.3f, 1318.5f, 1318.5f, 0.8f, 0.09f, Wave::Bell)
                 .Tone(0.09f, 0.5f, 1760, 1760, 0.9f, 0.14f, Wave::Bell)
                 .Noise(0.02f, 0.3f, 0.15f, 0.08f, 0.9f, true)
                 .Finish();
         }},
        {"ErrorSound",
         [] {
             return Clip(0.4f)
                 .Tone(0, 0.14f, 196, 190, 0.8f, 0.2f, Wave::Soft)
                 .Tone(0.16f, 0.22f, 147, 140, 0.8f, 0.15f, Wave::Soft)
                 .Finish();
         }},
        {"coinUp",
         [] {
             Clip clip(0.55f);
             const float notes[] = {1046.5f, 1318.5f, 1568, 2093};
             // Notes start 60 ms apart but last 300 ms, so they ring over each other; the last
             // ends at 0.48 s, inside the buffer.
             for (int i = 0; i < 4; ++i)
                 clip.Tone(i * 0.06f, 0.3f, notes[i], notes[i], 0.7f, 0.1f, Wave::Bell);
             return clip.Finish();
         }},
        {"Contract",
         [] {
             Clip clip(1.0f);
             clip.Noise(0, 0.4f, 0.5f, 0.25f, 0.02f, false, 0.5f);
             const float chord[] = {523.3f, 659.3f, 784};
             for (float f : chord)
                 clip.Tone(0.25f, 0.75f, f, f, 0.5f, 0.3f, Wave::Bell);
             return clip.Finish();
         }},
        {"rouletteclick",
         [] {
             return Clip(0.03f)
                 .Noise(0, 0.006f, 0.7f, 0.002f, 0.8f, true)
                 .Tone(0, 0.025f, 1900, 1800, 1, 0.004f)
                 .Finish();
         }},
        {"rouletteclick2",
         [] {
             return Clip(0.03f)
                 .Noise(0, 0.006f, 0.5f, 0.002f, 0.6f, true)
                 .Tone(0, 0.025f, 1300, 1250, 1, 0.005f)
                 .Finish();
         }},
        {"winroulet",
         [] {
             Clip clip(1.1f);
             const float notes[] = {523.3f, 659.3f, 784, 1046.5f};
             for (int i = 0; i < 4; ++i)
                 clip.Tone(i * 0.1f, 0.3f, notes[i], notes[i], 0.6f, 0.15f, Wave::Triangle);
             clip.Tone(0.4f, 0.7f, 1046.5f, 1046.5f, 0.6f, 0.35f, Wave::Bell)
                 .Tone(0.4f, 0.7f, 1318.5f, 1318.5f, 0.4f, 0.35f, Wave::Bell);
             return clip.Finish();
         }},
        {"loseroulet",
         [] {
             return Clip(0.8f)
                 .Tone(0, 0.2f, 392, 380, 0.6f, 0.2f, Wave::Soft)
                 .Tone(0.2f, 0.2f, 311.1f, 300, 0.6f, 0.2f, Wave::Soft)
                 .Tone(0.4f, 0.4f, 261.6f, 245, 0.6f, 0.2f, Wave::Soft)
                 .Finish();
         }},
        {"bet",
         [] {
             return Clip(0.15f)
                 .Noise(0, 0.02f, 0.8f, 0.005f, 0.7f, true)
                 .Noise(0.05f, 0.02f, 0.7f, 0.005f, 0.7f, true)
                 .Tone(0, 0.04f, 2600, 2500, 0.5f, 0.01f)
                 .Tone(0.05f, 0.04f, 2900, 2800, 0.4f, 0.01f)
                 .Finish();
         }},
        {"tick",
         [] {
             return Clip(0.025f)
                 .Tone(0, 0.02f, 3000, 2800, 1, 0.003f)
                 .Noise(0, 0.004f, 0.4f, 0.002f, 0.9f, true)
                 .Finish();
         }},
        {"drop",
         [] {
             Clip clip(0.9f);
             // The glide runs to 0.2 s and the chord enters at 0.18 s, so there is no gap between
             // them.
             clip.Tone(0, 0.2f, 400, 1600, 0.3f, 0.2f, Wave::Triangle);
             const float chord[] = {880, 1108.7f, 1318.5f};
             for (float f : chord)
                 clip.Tone(0.18f, 0.7f, f, f, 0.5f, 0.3f, Wave::Bell);
             return clip.Finish();
         }},
    };
    return recipes;
}

// Writes the low byte first whatever the machine's byte order: 44100 (0xAC44) in four bytes gives
// 44 AC 00 00. `bytes` must not exceed 4, as a shift by 32 is undefined.
void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

} // namespace

std::vector<float> SynthesiseClip(const std::string& name) {
    auto found = Recipes().find(name);
    return found == Recipes().end() ? std::vector<float>{} : found->second();
}

bool WriteWav(const std::vector<float>& samples, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header minus 8 is 36, plus the
    // samples.
    PutLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLittleEndian(out, 16, 4); // fmt chunk size
    PutLittleEndian(out, 1, 2);  // PCM
    PutLittleEndian(out, 1, 2);  // mono
    PutLittleEndian(out, sampleRate, 4);
    PutLittleEndian(out, sampleRate * 2, 4); // bytes per second
    PutLittleEndian(out, 2, 2);              // block align
    PutLittleEndian(out, 16, 2);             // bits per sample
    out.write("data", 4);
    PutLittleEndian(out, dataBytes, 4);
    for (float s : samples) {
        // Clamping before the conversion keeps the value within 16 bits; a sample of 0.7 becomes
        // 22937.
        const auto value = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
        PutLittleEndian(out, static_cast<std::uint16_t>(value), 2);
    }
    // A stream that failed to open ignores the writes and stays failed, so one test at the end
    // covers that too.
    return static_cast<bool>(out);
}

} // namespace assetgen
