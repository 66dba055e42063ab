// Sound sources: one clip at a time per source; every play is logged, and played when a device is attached.
#pragma once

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

} // namespace platform
