#pragma once

#include "model/playback_order_mode.h"
#include "model/record_album_item.h"
#include "model/track_info.h"
#include "model/widget_settings_enums.h"

#include <QList>

#include <optional>

namespace halvane {

struct ShopStageContext;

// Everything the caption and the transport bar show, read at one moment
// from the shop's state and services.
struct TransportSnapshot {
    std::optional<RecordAlbumItem> item;   // the centred record
    bool isCurrent = false;                // it is the playing record
    int selectedIndex = 0;
    int recordCount = 0;
    int playingTrackIndexInAlbum = 0;
    TrackInfo track;                       // the controller's current track
    bool controllerPlaying = false;
    bool backendPlaying = false;
    double time = 0;
    double duration = 0;
    PlaybackOrderMode order = PlaybackOrderMode::sequential;
    bool seasonal = false;
    bool showingNowPlaying = false;
    EqualizerStyle eqStyle = EqualizerStyle::classicMP3;

    static TransportSnapshot read(const ShopStageContext& context);

    bool operator==(const TransportSnapshot&) const = default;
    // Equal but for the clock (the time and the track's position), which
    // moves on several times a second while a record plays.
    bool sameButClock(const TransportSnapshot& other) const;

    bool playingWithLyrics() const;
    // "subtitle · 第 i / n 张 · 曲目 3/12" after `lead` (the record's subtitle
    // or the track's artist).
    QString detailLine(const QString& lead) const;
    // The track info block's line under the playing title: the track's
    // artist, with the centred record's place and track progress only when
    // that record holds the playing track (a genre shelf without it would
    // otherwise lend its place to a track that is not on it).
    QString playingDetailLine() const;
};

} // namespace halvane
