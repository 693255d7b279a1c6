/*
 * Asks the given library source to pause itself at quit.
 */
#include "app/quit_pause.h"

namespace halvane {

void QuitPause::run(LibrarySource& source, const QuitPauseTools& tools)
{
    source.pauseAtQuit(tools);
}

} // namespace halvane
