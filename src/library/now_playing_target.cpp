/*
 * Defines the interface's virtual destructor out of line, which anchors its vtable here.
 */
#include "library/now_playing_target.h"

namespace halvane {

NowPlayingTarget::~NowPlayingTarget() = default;

} // namespace halvane
