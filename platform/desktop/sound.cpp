// Sound source playback on mixer channels.
#include "platform/desktop/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace desktop {

namespace {
constexpr int kFirstChannels = 16;
}

SoundOutput::SoundOutput() {
    // Before the device opens, so that Ogg Vorbis clips (the page's) load beside WAV ones.
    Mix_Init(MIX_INIT_OGG);
    // When this fails, open_ stays false, and Play and Stop then return before they touch the
    // mixer.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "knifecase: no sound: %s\n", SDL_GetError());
        return;
    }
    open_ = true;
    // owners_ has one slot per mixer channel, so an index into it is also the channel number.
    owners_.resize(static_cast<std::size_t>(Mix_AllocateChannels(kFirstChannels)));
}

SoundOutput::~SoundOutput() {
    if (!open_) return;
    // Playback is halted first because a chunk must not be freed while a channel still reads it.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SoundOutput::Chunk(const platform::AudioClip& clip) {
    if (auto found = chunks_.find(clip.path); found != chunks_.end()) return found->second;
    Mix_Chunk* chunk = clip.path.empty() ? nullptr : Mix_LoadWAV(clip.path.c_str());
    if (!chunk) std::fprintf(stderr, "knifecase: cannot play %s: %s\n", clip.name.c_str(), Mix_GetError());
    // A failed load is stored as null too, so a clip that cannot be loaded is tried and reported
    // once.
    chunks_.emplace(clip.path, chunk);
    return chunk;
}

int SoundOutput::ChannelOf(const platform::AudioSource& source) const {
    // A slot keeps its owner after the clip has run out, so the mixer is asked whether the channel
    // still plays.
    for (std::size_t i = 0; i < owners_.size(); ++i)
        if (owners_[i].Is(source) && Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    return -1;
}

int SoundOutput::FreeChannel() {
    for (std::size_t i = 0; i < owners_.size(); ++i)
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    // Every channel is busy: make room for more.
    const std::size_t first = owners_.size();
    // Doubles the channels, for example from 16 to 32, and hands out number 16, the first new one.
    owners_.resize(static_cast<std::size_t>(Mix_AllocateChannels(static_cast<int>(first) * 2)));
    return static_cast<int>(first);
}

void SoundOutput::Play(const platform::AudioSource& source, const platform::AudioClip& clip, float volume) {
    if (!open_) return;
    Stop(source);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    const int channel = FreeChannel();
    // The mixer counts volume up to MIX_MAX_VOLUME, which is 128, so 0.5 becomes 64.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    if (Mix_PlayChannel(channel, chunk, 0) < 0) return;
    // Written only once playback has started. The life token tells this source from a later one at
    // the same address.
    owners_[static_cast<std::size_t>(channel)] = Owner{&source, source.Life()};
}

void SoundOutput::Stop(const platform::AudioSource& source) {
    if (!open_) return;
    if (int channel = ChannelOf(source); channel >= 0) {
        Mix_HaltChannel(channel);
        owners_[static_cast<std::size_t>(channel)] = Owner{};
    }
}

platform::AudioOutput SoundOutput::Output() {
    // Both callbacks hold this, so the SoundOutput must outlive the AudioOutput it returns.
    return platform::AudioOutput{[this](const platform::AudioSource& source, const platform::AudioClip& clip,
                                        float volume) { Play(source, clip, volume); },
                                 [this](const platform::AudioSource& source) { Stop(source); }};
}

} // namespace desktop
