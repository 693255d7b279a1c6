/*
 * Keeps a count of the bytes left for reply buffers, charging growth only above each reply's free
 * share.
 */
#include "platform/reply_budget.h"

#include <algorithm>

namespace halvane {

ReplyBudget::ReplyBudget(qint64 bytes)
    : m_left(bytes)
{
}

qint64 ReplyBudget::costOf(qint64 from, qint64 to)
{
    // Growing from 16 KiB to 100 KiB costs 36 KiB.
    return std::max<qint64>(0, to - kFreeBytes) - std::max<qint64>(0, from - kFreeBytes);
}

bool ReplyBudget::take(qint64 bytes)
{
    if (bytes > m_left)
        return false;
    m_left -= bytes;
    return true;
}

void ReplyBudget::giveBack(qint64 bytes)
{
    m_left += bytes;
}

} // namespace halvane
