#include "library/now_playing_target.h"

namespace halvane {

namespace {
NowPlayingTarget* g_current = nullptr;
}

NowPlayingTarget::~NowPlayingTarget()
{
    if (g_current == this)
        g_current = nullptr;
}

NowPlayingTarget* NowPlayingTarget::current()
{
    return g_current;
}

void NowPlayingTarget::makeCurrent()
{
    g_current = this;
}

} // namespace halvane
