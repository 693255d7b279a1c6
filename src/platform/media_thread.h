#pragma once

class QThread;

namespace halvane {

// The one thread the application's media players live on, so that setting
// up the media framework (its first use loads and probes its plugins, which
// takes about a second) and each pipeline's changes of state never hold up
// the GUI. Started on first use; stopped when the application object goes.
class MediaThread final {
public:
    static QThread* get();
};

} // namespace halvane
