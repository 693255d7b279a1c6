#pragma once

#include <QtGlobal>

namespace halvane {

// The memory all replies in flight may hold together: a reply's buffer grows
// only with bytes taken from here, and gives them back when it goes. Each
// reply's first kFreeBytes are its own, so that small answers (lyrics,
// searches, tokens) never wait behind large ones. One thread only.
class ReplyBudget final {
public:
    static constexpr qint64 kFreeBytes = 64 * 1024;

    explicit ReplyBudget(qint64 bytes);

    // What a buffer growing from `from` to `to` bytes costs the budget.
    static qint64 costOf(qint64 from, qint64 to);

    // Takes `bytes`; false, taking nothing, when they are not there.
    bool take(qint64 bytes);
    void giveBack(qint64 bytes);

    qint64 left() const { return m_left; }

private:
    qint64 m_left;
};

} // namespace halvane
