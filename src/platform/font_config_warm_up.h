#pragma once

#include <thread>

namespace halvane {

// Loads the system's font configuration (fontconfig's rules and font list,
// which the first text a window measures otherwise waits for) on a thread of
// its own, while the caller goes on making the application. Call `join()`
// before the first font is used: a configuration still being loaded would
// otherwise be loaded a second time. Destroying joins too.
class FontConfigWarmUp final {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void join();

private:
    std::thread m_loading;
};

} // namespace halvane
