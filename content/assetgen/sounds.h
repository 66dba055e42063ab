// Synthesised sound clips, written as 16-bit mono PCM WAV.
#pragma once

#include <string>
#include <vector>

namespace assetgen {

inline constexpr int sampleRate = 44100;

// The samples of a clip by its name (the names of content::clipNames); empty for an unknown name.
std::vector<float> SynthesiseClip(const std::string& name);

bool WriteWav(const std::vector<float>& samples, const std::string& path);

} // namespace assetgen
