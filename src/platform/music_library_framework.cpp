#include "platform/music_library_framework.h"

namespace halvane {

MusicLibraryFramework& MusicLibraryFramework::shared()
{
    static LinuxMusicLibraryFramework* framework = new LinuxMusicLibraryFramework;
    return *framework;
}

} // namespace halvane
