// Sound sources: one clip at a time per source; every play is logged, and played when a device is attached.
#pragma once

#include <functional>

#include "platform/reflect.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace platform {

class AudioSource : public Component {
    KNIFECASE_COMPONENT(AudioSource)
public:
    AudioClip* clip = nullptr;
    float volume = 1;
    bool mute = false;

    void Play();
    // Plays another clip on this source, which stops what it was playing.
    void PlayOneShot(AudioClip* other, float volumeScale = 1);
    void Stop();
};

// Plays sounds on a real device; headless runs have none and only log.
struct AudioOutput {
    std::function<void(const AudioSource&, const AudioClip&, float volume)> play;
    std::function<void(const AudioSource&)> stop;
};

} // namespace platform
