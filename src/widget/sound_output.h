#pragma once

namespace halvane {

class FlipSoundMixer;

// Where the flip sounds' mixed frames go: the audio device, or a fake in
// tests. The output pulls mono float frames at 48 kHz from the mixer.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Opens the device for `mixer`'s frames, or finds it open. False when
    // no device could be opened; the caller retries later.
    virtual bool start(FlipSoundMixer& mixer) = 0;
    // The mixer has a new sound (after a successful `start`): the device
    // takes it, woken or replaced as needed.
    virtual void play() = 0;
    // Lets the device sleep while nothing plays; `play` wakes it.
    virtual void suspend() = 0;
};

} // namespace halvane
