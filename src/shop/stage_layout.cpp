/*
 * Computes the stage from plain values, keeping no state between calls. The selected index and the
 * record count give the visible window; a card's distance from the window's centre then gives its
 * pose, stacking and role, and the role gives its border and shadow. The playing state enters
 * twice under different rules, once for the look and once for taps.
 */
#include "shop/stage_layout.h"

#include "model/enum_text.h"

#include <algorithm>
#include <cstdlib>

namespace halvane::stage {

namespace {

constexpr double kCenterScale = 1.04;
constexpr double kCenterLift = -10;
constexpr double kPlayingCenterScale = 1.06;
constexpr double kPlayingCenterLift = -13;
constexpr double kSideY = 8;
constexpr double kSideAngle = -54;

} // namespace

Window visibleWindow(int selectedIndex, int count)
{
    if (count <= 0)
        return {};
    // Index 9 of 12 records gives centre 9, lower 4 and upper 11: the window is cut at the shelf's
    // end, not shifted to keep its size.
    Window w;
    w.center = std::clamp(selectedIndex, 0, count - 1);
    w.lower = std::max(w.center - kMaxSideCards, 0);
    w.upper = std::min(w.center + kMaxSideCards, count - 1);
    return w;
}

Pose cardPose(int rel, bool isPlayingCenter)
{
    if (rel == 0) {
        return isPlayingCenter ? Pose{kPlayingCenterScale, 0, kPlayingCenterLift, 0, 1}
                               : Pose{kCenterScale, 0, kCenterLift, 0, 1};
    }
    const int a = std::abs(rel);
    const double sign = rel < 0 ? -1 : 1;
    Pose p;
    // One place out gives scale 0.88, x 178 and opacity 0.74; three places give 0.80, 330 and
    // 0.42. At five places both floors apply, 0.76 and 0.24.
    p.scale = std::max(0.88 - 0.04 * (a - 1), 0.76);
    p.x = sign * (178 + 76 * (a - 1));
    p.y = kSideY;
    p.angle = kSideAngle * sign;
    p.opacity = std::max(0.9 - 0.16 * a, 0.24);
    return p;
}

Pose entrancePose(const Pose& settled)
{
    Pose p = settled;
    p.angle = kEntranceAngle;
    p.x += kEntranceShiftX;
    p.opacity = 0;
    return p;
}

int cardZ(int rel)
{
    // The centre gets 100 and the fifth card out 95, so cards nearer the centre cover those behind
    // and all visible ones stay below kArrowsZ.
    return 100 - std::abs(rel);
}

double entranceDelaySeconds(int position)
{
    return kEntranceStaggerSeconds * position;
}

Role cardRole(int rel, bool isPlaying)
{
    if (rel != 0)
        return Role::side;
    return isPlaying ? Role::centerPlaying : Role::center;
}

Look cardLook(Role role)
{
    const auto alpha = [](QColor c, double a) { c.setAlphaF(float(a)); return c; };
    const QColor accent(0xFF, 0x4B, 0x5C);
    const QColor ink(0x0F, 0x17, 0x2A);
    switch (role) {
    case Role::centerPlaying: return {alpha(accent, 0.55), 1.8, alpha(accent, 0.26), 32, 18};
    case Role::center: return {alpha(Qt::white, 0.85), 1.4, alpha(ink, 0.22), 28, 18};
    case Role::side: return {alpha(Qt::white, 0.55), 0.9, alpha(ink, 0.14), 14, 10};
    }
    // Each role returns inside the switch; this serves only a value outside the enumerators.
    return {};
}

std::optional<QString> badgeText(const RecordAlbumItem& record, bool isCenter)
{
    if (!isCenter || record.tracks.size() <= 1)
        return std::nullopt;
    return QString::number(record.tracks.size()) + QStringLiteral(" 首");
}

bool cardIsPlaying(const RecordAlbumItem& record, const std::optional<QString>& playingTrackId,
                   bool controllerPlaying)
{
    if (!controllerPlaying || !playingTrackId)
        return false;
    return std::any_of(record.tracks.cbegin(), record.tracks.cend(),
                       [&](const LibraryTrack& t) { return t.id == *playingTrackId; });
}

bool recordCountsAsPlaying(const RecordAlbumItem& record, const std::optional<QString>& playingAlbumId,
                           const std::optional<QString>& playingTrackId)
{
    if (playingAlbumId && *playingAlbumId == record.id)
        return true;
    // Passing true leaves out the controller's state, so a paused record still counts here.
    return cardIsPlaying(record, playingTrackId, true);
}

TapAction tapAction(int index, int center, bool countsAsPlaying, bool backendPlaying)
{
    // A side card only moves the stage: card 7 with centre 5 steps by +2.
    if (index != center)
        return {TapAction::Kind::step, index - center};
    if (countsAsPlaying && backendPlaying)
        return {TapAction::Kind::openNowPlaying, 0};
    return {TapAction::Kind::playAndOpen, 0};
}

QList<GenreMenuRow> genreMenuRows(GenreShelf recordGenre)
{
    QList<GenreMenuRow> rows;
    for (GenreShelf genre : allCases<GenreShelf>()) {
        if (genre != GenreShelf::all)
            rows.append({genre, genreShortName(genre), genre == recordGenre});
    }
    return rows;
}

bool previousArrowDisabled(const Window& window)
{
    return window.center < 1;
}

bool nextArrowDisabled(const Window& window, int count)
{
    // With no records the centre is 0 and count - 1 is -1, so both arrows are disabled.
    return window.center >= count - 1;
}

QRectF floorLineRect(const QSizeF& stageSize)
{
    // A stage 1000 wide gets a line of 720; from about 1028 on it stays at 740.
    const double width = std::min(kFloorLineWidthFraction * stageSize.width(), kFloorLineMaxWidth);
    const QPointF centre(stageSize.width() / 2, stageSize.height() / 2 + kFloorLineOffsetY);
    return QRectF(centre.x() - width / 2, centre.y() - 0.5, width, 1);
}

} // namespace halvane::stage
