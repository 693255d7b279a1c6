#pragma once

#include <QObject>

#include <functional>

namespace halvane {

// Work that the first window frame should not wait for: `action` runs once,
// from the event loop, after the first paint of any visible window (or at
// once, queued, if a frame has already been painted).
class FirstFrame final : public QObject {
public:
    static void then(QObject* context, std::function<void()> action);
    // A window frame has been painted since start-up (as far as an earlier
    // then() watched).
    static bool painted() { return s_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstFrame(QObject* context, std::function<void()> action);

    static inline bool s_painted = false;
    std::function<void()> m_action;
};

} // namespace halvane
