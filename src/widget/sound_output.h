#pragma once

namespace halvane {

class FlipSoundMixer;

// Where the flip sounds' mixed frames go: the audio device, or a fake in
// tests. The output pulls mono float frames at 48 kHz from the mixer.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Opens the device (or wakes a suspended one, or replaces one that was
    // lost) and starts pulling from `mixer`. False when no device could be
    // opened; the caller retries later.
    virtual bool start(FlipSoundMixer& mixer) = 0;
    // Lets the device sleep while nothing plays; `start` wakes it.
    virtual void suspend() = 0;
};

} // namespace halvane
