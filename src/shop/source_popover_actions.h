#pragma once

#include "shop/source_popover_model.h"

#include <functional>

namespace halvane {

class LocalMusicSource;
class RecordLibraryStore;
class ShopPageState;
class WidgetSettings;

// What the source popover reads and what its rows act on. None is owned.
struct SourcePopoverServices {
    RecordLibraryStore& store;
    WidgetSettings& settings;
    ShopPageState& state;
    LocalMusicSource& localMusic;
    // Whether a Spotify account is connected; empty: never.
    std::function<bool()> spotifyConnected;
    // Posts an application notification; empty: AppNotifications::shared().
    std::function<void(const QString& name)> post;
};

// The popover's model from the live state, and each row's action: every
// row closes the popover before it acts, except the two display rows,
// which act first.
class SourcePopoverActions final {
public:
    static inline const QString kOpenSettingsNotification = QStringLiteral("Spindara.openSettingsWindow");

    explicit SourcePopoverActions(SourcePopoverServices services);

    SourcePopoverModel::Inputs inputs() const;
    SourcePopoverModel::Model model() const { return SourcePopoverModel::build(inputs()); }

    void perform(const SourcePopoverModel::Row& row);

private:
    void act(const SourcePopoverModel::Row& row);
    void selectLocalSource();
    void selectSpotifySource();
    bool isSpotifyConnected() const;

    SourcePopoverServices m_services;
};

} // namespace halvane
