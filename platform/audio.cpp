// Sound source playback through the engine's audio output.
#include "platform/audio.h"

#include "platform/engine.h"

namespace platform {

// Playback is handed to the engine: Play goes through PlayOneShot, which passes volume times the
// scale, or 0 when muted, so a muted source still reaches the engine while a null clip stops
// there.
void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
    c.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("mute", &AudioSource::mute);
    c.Op("Play", &AudioSource::Play).Op("Stop", &AudioSource::Stop);
}

void AudioSource::Play() {
    PlayOneShot(clip, 1);
}

void AudioSource::PlayOneShot(AudioClip* other, float volumeScale) {
    if (!other) return;
    engine().PlaySound(*this, *other, mute ? 0 : volume * volumeScale);
}

void AudioSource::Stop() {
    engine().StopSound(*this);
}

} // namespace platform
