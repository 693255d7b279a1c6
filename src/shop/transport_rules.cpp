/*
 * Turns playback state into what the shop draws, holding no state of its own, so the same
 * arguments give the same answer. Indexes arrive counted from zero and leave as numbers counted
 * from one, limited to the record or track count where one is passed in. TransportSnapshot joins
 * the shelf and track texts into its detail line, which is why both begin with their own
 * separator.
 */
#include "shop/transport_rules.h"

#include "model/lyric_timing.h"
#include "shop/shop_palette.h"

#include <algorithm>
#include <cmath>

namespace halvane::TransportRules {

bool isPlayingWithLyrics(bool controllerPlaying, const TrackInfo& track)
{
    return controllerPlaying && !track.syncedLyrics.isEmpty();
}

QString shelfPositionText(int selectedIndex, int count)
{
    // Widening before the addition keeps the largest int index from overflowing. An empty shelf
    // with index 0 gives min(0, 1) = 0, so it reads 0 / 0.
    const qint64 position = std::min<qint64>(count, qint64(selectedIndex) + 1);
    return QStringLiteral(" · 第 %1 / %2 张").arg(position).arg(count);
}

QString trackProgressText(bool isCurrent, int trackCount, int playingTrackIndexInAlbum)
{
    if (!isCurrent || trackCount < 2)
        return {};
    const qint64 number = std::min<qint64>(trackCount, qint64(playingTrackIndexInAlbum) + 1);
    return QStringLiteral(" · 曲目 %1/%2").arg(number).arg(trackCount);
}

int captionLyricIndex(const TrackInfo& track)
{
    return currentLyricIndex(track.syncedLyrics, track.position).value_or(0);
}

std::optional<double> seekTarget(double x, double width, double duration)
{
    // Written as !(x > 0) so that a value that is not a number is refused along with zero and
    // negatives.
    if (!(duration > 0) || !std::isfinite(duration) || !(width > 0) || !std::isfinite(width))
        return std::nullopt;
    const double share = x / width;
    // With width 200 and duration 240, x = 150 gives share 0.75 and seeks to 180; x = -5 gives 0
    // and x = 230 gives 240.
    const double f = share > 0 ? std::min(share, 1.0) : 0.0;   // not a number: the start
    return duration * f;
}

PlaybackOrderMode toggledRepeatOne(PlaybackOrderMode order)
{
    // The order is one value, so turning repeat one on while shuffling ends the shuffle, and
    // turning it off gives sequential, not the earlier shuffle.
    return order == PlaybackOrderMode::repeatOne ? PlaybackOrderMode::sequential : PlaybackOrderMode::repeatOne;
}

PlaybackOrderMode toggledShuffle(PlaybackOrderMode order)
{
    return order == PlaybackOrderMode::shuffle ? PlaybackOrderMode::sequential : PlaybackOrderMode::shuffle;
}

OrderButtonLook repeatButtonLook(PlaybackOrderMode order)
{
    const bool shuffle = order == PlaybackOrderMode::shuffle;
    const bool one = order == PlaybackOrderMode::repeatOne;
    // Lit for sequential play as well as repeat one, and muted under shuffle, so exactly one of
    // the two order buttons is tinted at a time.
    return {one ? QStringLiteral("repeat.1") : QStringLiteral("repeat"),
            shuffle ? ShopPalette::muted() : ShopPalette::accent(), !shuffle,
            one ? QStringLiteral("当前：单曲循环（点击切回顺序连播）")
                : QStringLiteral("当前：按唱片架顺序连播（点击切换单曲循环）")};
}

OrderButtonLook shuffleButtonLook(PlaybackOrderMode order)
{
    const bool shuffle = order == PlaybackOrderMode::shuffle;
    return {QStringLiteral("shuffle"), shuffle ? ShopPalette::accent() : ShopPalette::muted(), shuffle,
            shuffle ? QStringLiteral("当前：随机播放（点击切回顺序连播）") : QStringLiteral("切换为随机播放")};
}

CaptionForm captionForm(bool playingWithLyrics, bool hasCenteredRecord)
{
    if (playingWithLyrics)
        return CaptionForm::lyricStrip;
    return hasCenteredRecord ? CaptionForm::record : CaptionForm::empty;
}

RightLayer rightLayer(bool showingNowPlaying, int trackCount)
{
    if (showingNowPlaying)
        return RightLayer::backHint;
    return trackCount >= 2 ? RightLayer::albumTracksButton : RightLayer::nothing;
}

QString albumTracksButtonText(int trackCount)
{
    return QStringLiteral("专辑曲目 (%1)").arg(trackCount);
}

QString popoverRowNumber(int index)
{
    return QStringLiteral("%1").arg(qint64(index) + 1, 2, 10, QLatin1Char('0'));
}

QString popoverSummary(const RecordAlbumItem& item)
{
    // The subtitle is joined on after arg() has run, so a "%1" inside it stays as written.
    return item.subtitle + QStringLiteral(" · 你收藏的 %1 首").arg(item.tracks.size());
}

EqualizerStyle equalizerStyle(const QString& raw)
{
    return enumFromRaw<EqualizerStyle>(raw).value_or(EqualizerStyle::classicMP3);
}

} // namespace halvane::TransportRules
