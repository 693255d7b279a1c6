/*
 * Reads the live store, settings and local folders into the inputs of the popover's model, and
 * carries out a clicked row on those same objects. A click enters at perform(), which drops
 * unavailable rows, sends Apple Music through the access question when one is set, and otherwise
 * closes the popover before or after act(). The store, settings, state and local music are held by
 * reference and must outlive this object.
 */
#include "shop/source_popover_actions.h"

#include "library/library_source.h"
#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "platform/app_notifications.h"
#include "shop/shop_page_state.h"
#include "sources/local/local_music_source.h"

namespace halvane {

using SourcePopoverModel::Action;

SourcePopoverActions::SourcePopoverActions(SourcePopoverServices services) : m_services(std::move(services))
{
}

bool SourcePopoverActions::isSpotifyConnected() const
{
    // The function is tested first because calling an empty std::function throws.
    return m_services.spotifyConnected && m_services.spotifyConnected();
}

// Nothing is cached: the result is a snapshot, so a caller asks again after a change.
SourcePopoverModel::Inputs SourcePopoverActions::inputs() const
{
    const RecordLibraryStore& store = m_services.store;
    SourcePopoverModel::Inputs in;
    in.backend = store.backend();
    in.labsEnabled = m_services.settings.enableLabsMultiPlatform();
    in.hasLocalFolders = !m_services.localMusic.folderURLs().isEmpty();
    in.spotifyConnected = isSpotifyConnected();
    in.appleMusicAvailable = m_services.appleMusicAvailable;
    in.playlists = store.playlists();
    in.selectedPlaylistId = store.selectedPlaylistId();
    in.grouping = store.groupingMode();
    in.playlistNotice = store.source().playlistNotice();
    return in;
}

void SourcePopoverActions::perform(const SourcePopoverModel::Row& row, DenialHandler onDenied)
{
    // Returns before the popover is closed, so clicking a marked row changes nothing.
    if (row.unavailable)
        return;
    // With no access question set, Apple Music falls through to act() and switches at once.
    // onDenied is used on this path only.
    if (row.action == Action::selectAppleMusic && m_services.requestAppleMusicAccess) {
        selectAppleMusic(std::move(onDenied));
        return;
    }
    // refresh gives true: close, then sync. groupByTrack gives false: regroup, then close.
    const bool closeFirst = SourcePopoverModel::closesBeforeActing(row.action);
    if (closeFirst)
        m_services.state.setShowFilterPopover(false);
    act(row);
    if (!closeFirst)
        m_services.state.setShowFilterPopover(false);
}

void SourcePopoverActions::act(const SourcePopoverModel::Row& row)
{
    RecordLibraryStore& store = m_services.store;
    switch (row.action) {
    case Action::selectAppleMusic:
        store.switchBackend(LibraryBackend::appleMusic);
        return;
    case Action::selectLocal:
        selectLocalSource();
        return;
    case Action::selectSpotify:
        selectSpotifySource();
        return;
    case Action::selectNetEase:
        store.switchBackend(LibraryBackend::netease);
        return;
    case Action::groupByAlbum:
    case Action::groupByTrack:
        // The store rebuilds its records on every grouping assignment.
        store.setGroupingMode(row.action == Action::groupByAlbum ? BrowseGroupingMode::byAlbum
                                                                 : BrowseGroupingMode::byTrack);
        return;
    case Action::selectPlaylist:
        store.syncLibrary(row.playlistId);
        return;
    case Action::addFolder:
        store.chooseLocalFolderAndSync(false);
        return;
    case Action::refresh:
        // Passes the current selection back, so a refresh stays on the same playlist.
        store.syncLibrary(store.selectedPlaylistId());
        return;
    case Action::openSettings:
        if (m_services.post)
            m_services.post(kOpenSettingsNotification);
        else
            AppNotifications::shared().post(kOpenSettingsNotification);
        return;
    }
}

void SourcePopoverActions::selectAppleMusic(DenialHandler onDenied)
{
    // The answer may come later: it acts only while this object (and so the
    // view whose state it writes) is still there.
    const std::weak_ptr<int> alive = m_lifetime;
    // The callback captures a copy of the services and not `this`, so it can still be called after
    // this object is destroyed.
    m_services.requestAppleMusicAccess(
        [services = m_services, alive, onDenied = std::move(onDenied)](const std::optional<QString>& denial) {
            if (alive.expired())
                return;
            // The test is on the optional, not its text: an empty reason is still a denial.
            if (denial) {
                if (onDenied)
                    onDenied(*denial);
                return;
            }
            services.state.setShowFilterPopover(false);
            services.store.switchBackend(LibraryBackend::appleMusic);
        });
}

void SourcePopoverActions::selectLocalSource()
{
    // The same test sets hasLocalFolders, so the row whose title offers a folder choice is the one
    // that opens it.
    if (!m_services.localMusic.folderURLs().isEmpty())
        m_services.store.switchBackend(LibraryBackend::localFiles);
    else
        m_services.store.chooseLocalFolderAndSync(false);
}

void SourcePopoverActions::selectSpotifySource()
{
    // Without a connection the source stays as it is and only the sheet is raised; perform() has
    // closed the popover by then.
    if (isSpotifyConnected())
        m_services.store.switchBackend(LibraryBackend::spotify);
    else
        m_services.state.setShowSpotifySheet(true);
}

} // namespace halvane
