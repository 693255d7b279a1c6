#pragma once

#include <QDateTime>

namespace halvane {

// Counts quick taps on the settings window's version label: five taps, each
// at most 1.2 s after the one before, complete the gesture and start a new
// count.
class VersionTapCounter final {
public:
    static constexpr qint64 kQuickTapGapMs = 1200;
    static constexpr int kTapsToComplete = 5;

    // Counts one tap at `now`; true when it completes the gesture.
    bool tap(const QDateTime& now);

    int count() const { return m_count; }

private:
    int m_count = 0;
    QDateTime m_lastTapAt;   // invalid: the distant past
};

} // namespace halvane
