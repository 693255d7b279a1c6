#pragma once

#include "shop/source_popover_model.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace halvane {

class LocalMusicSource;
class RecordLibraryStore;
class ShopPageState;
class WidgetSettings;

// Asks for Apple Music library access and answers once: nothing when it
// is granted, else the reason it is not.
using AppleMusicAccessAsk = std::function<void(std::function<void(const std::optional<QString>& denial)>)>;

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
    // Asked before the source becomes Apple Music; empty: switches at once.
    AppleMusicAccessAsk requestAppleMusicAccess = {};
    // Whether this system has an Apple Music library: without one its row
    // is shown marked and does nothing.
    bool appleMusicAvailable = true;
};

// The popover's model from the live state, and each row's action: every
// row closes the popover before it acts, except the two display rows,
// which act first, and Apple Music where access is asked first: only a
// granted access closes the popover and switches; a denial is handed back
// to be shown where the row was clicked, and the current source stays.
class SourcePopoverActions final {
public:
    static inline const QString kOpenSettingsNotification = QStringLiteral("Spindara.openSettingsWindow");

    explicit SourcePopoverActions(SourcePopoverServices services);

    SourcePopoverModel::Inputs inputs() const;
    SourcePopoverModel::Model model() const { return SourcePopoverModel::build(inputs()); }

    using DenialHandler = std::function<void(const QString& reason)>;
    void perform(const SourcePopoverModel::Row& row, DenialHandler onDenied = {});

private:
    void selectAppleMusic(DenialHandler onDenied);
    void act(const SourcePopoverModel::Row& row);
    void selectLocalSource();
    void selectSpotifySource();
    bool isSpotifyConnected() const;

    SourcePopoverServices m_services;
    // Lets a late access answer see that this object is gone.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

} // namespace halvane
