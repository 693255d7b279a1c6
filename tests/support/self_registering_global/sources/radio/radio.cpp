#include "platform/linux_tuner.h"

// Builds its tuner in hiding; the one it defines itself may be kept.
class Presets {
};

Tuner& tuner()
{
    static LinuxTuner tuner;
    static Presets presets;
    return tuner;
}
