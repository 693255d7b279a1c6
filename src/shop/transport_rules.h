#pragma once

#include "model/playback_order_mode.h"
#include "model/record_album_item.h"
#include "model/track_info.h"
#include "model/widget_settings_enums.h"

#include <QColor>
#include <QString>

#include <optional>

namespace halvane {

// The pure rules behind the shop's stage caption, transport bar and album
// tracks popover: which form the caption takes, the position and progress
// texts, where a click on the progress track seeks, the two order toggles
// and the looks of their buttons.
namespace TransportRules {

// The controller plays a track that has synced lyrics (the controller's
// flag, not the active source's).
bool isPlayingWithLyrics(bool controllerPlaying, const TrackInfo& track);

// " · 第 i / n 张" with i = min(n, selectedIndex + 1) of n records.
QString shelfPositionText(int selectedIndex, int count);

// " · 曲目 3/12" for the current record of at least two tracks (the index
// limited to the count), else empty.
QString trackProgressText(bool isCurrent, int trackCount, int playingTrackIndexInAlbum);

// The caption strip's current line: by the controller's track position,
// without a lead; 0 before the first line.
int captionLyricIndex(const TrackInfo& track);

// Where a click at `x` on a track `width` wide seeks in a track of
// `duration` seconds: nothing without a duration or a width (or for an
// endless or unknown one); the share is held within 0 ... 1.
std::optional<double> seekTarget(double x, double width, double duration);

PlaybackOrderMode toggledRepeatOne(PlaybackOrderMode order);
PlaybackOrderMode toggledShuffle(PlaybackOrderMode order);

// One order button as drawn: its symbol, colour, whether its tinted
// background shows, and its help text.
struct OrderButtonLook {
    QString symbol;
    QColor color;
    bool tinted = false;
    QString toolTip;

    bool operator==(const OrderButtonLook&) const = default;
};
OrderButtonLook repeatButtonLook(PlaybackOrderMode order);
OrderButtonLook shuffleButtonLook(PlaybackOrderMode order);

enum class CaptionForm { lyricStrip, record, empty };
CaptionForm captionForm(bool playingWithLyrics, bool hasCenteredRecord);

// The right layer of the controls row.
enum class RightLayer { backHint, albumTracksButton, nothing };
RightLayer rightLayer(bool showingNowPlaying, int trackCount);

// "专辑曲目 (12)".
QString albumTracksButtonText(int trackCount);
// "01", "09", "10", "123".
QString popoverRowNumber(int index);
// "subtitle · 你收藏的 12 首".
QString popoverSummary(const RecordAlbumItem& item);

// The settings' equalizer text read as a style (classic for anything else).
EqualizerStyle equalizerStyle(const QString& raw);

} // namespace TransportRules

} // namespace halvane
