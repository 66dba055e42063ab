// Sound through SDL_mixer: each sound source owns at most one playing channel at a time.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace desktop {

class SoundOutput {
public:
    // Opens the sound device; without one the game runs silent and says so once.
    SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;
    ~SoundOutput();

    bool Available() const { return open_; }
    void Play(const platform::AudioSource& source, const platform::AudioClip& clip, float volume);
    void Stop(const platform::AudioSource& source);
    platform::AudioOutput Output();

    // The channel a source is playing on, or -1.
    int ChannelOf(const platform::AudioSource& source) const;

private:
    struct Owner {
        const platform::AudioSource* source = nullptr;
        std::weak_ptr<char> life;
        bool Is(const platform::AudioSource& s) const { return source == &s && life.lock() == s.Life(); }
    };

    Mix_Chunk* Chunk(const platform::AudioClip& clip);
    int FreeChannel();

    bool open_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::vector<Owner> owners_; // by channel
};

} // namespace desktop
