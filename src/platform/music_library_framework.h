#pragma once

#include <qcoro/qcorotask.h>

namespace halvane {

// The system's music library: access authorization (and, where a platform
// has one, the library's playlists and songs). Linux has no such library,
// so its implementation reports access as denied.
class MusicLibraryFramework {
public:
    enum class Authorization { notDetermined, denied, restricted, authorized };

    virtual ~MusicLibraryFramework() = default;

    virtual Authorization authorizationStatus() const = 0;
    // Asks the user when the status is not yet determined; the new status.
    virtual QCoro::Task<Authorization> requestAuthorization() = 0;

    // The application's framework (LinuxMusicLibraryFramework).
    static MusicLibraryFramework& shared();
};

class LinuxMusicLibraryFramework final : public MusicLibraryFramework {
public:
    Authorization authorizationStatus() const override { return Authorization::denied; }
    QCoro::Task<Authorization> requestAuthorization() override { co_return Authorization::denied; }
};

} // namespace halvane
