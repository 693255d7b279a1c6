#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace halvane {

class CoverImageLoader;
class LocalMusicSource;
class RecordLibraryStore;
class RecordShopView;
class WidgetSettings;

// Puts the top bar (with its source and playlist popover), the genre grid
// and the local import card into the shop view's slots, over the view's
// state, and keeps them redrawn with it.
namespace ShopBarPieces {

struct Services {
    RecordLibraryStore& store;
    WidgetSettings& settings;
    LocalMusicSource& localMusic;
    CoverImageLoader& covers;
    std::function<bool()> spotifyConnected;           // empty: never connected
    std::function<void(const QString& name)> post;    // empty: AppNotifications::shared()
    QImage appIcon;
    // Asked before the source popover switches to Apple Music; empty: at once.
    std::function<void(std::function<void(const std::optional<QString>&)>)> requestAppleMusicAccess = {};
    // Whether this system has an Apple Music library to switch to.
    bool appleMusicAvailable = true;
};

void install(RecordShopView& view, const Services& services);

} // namespace ShopBarPieces

} // namespace halvane
