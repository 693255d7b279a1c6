#pragma once

#include "model/genre_shelf.h"
#include "model/record_album_item.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace halvane {

// The geometry and rules of the record stage, apart from drawing: which
// records stand on it, where each card stands and how it looks, what a
// tap does and what the genre menu lists. Sizes in points.
namespace stage {

constexpr double kCardSide = 282;
constexpr double kCardCornerRadius = 18;
constexpr double kPerspective = 0.48;
constexpr int kMaxSideCards = 5;
constexpr double kFloorLineOffsetY = 166;
constexpr double kFloorLineWidthFraction = 0.72;
constexpr double kFloorLineMaxWidth = 740;
constexpr double kArrowRowPadding = 26;
// The entrance: cards start turned, shifted right and transparent, then
// spring in one after another from the left.
constexpr double kEntranceAngle = -56;
constexpr double kEntranceShiftX = 460;
constexpr double kEntranceStaggerSeconds = 0.028;
constexpr int kArrowsZ = 200;

// The visible records: centre c = clamp(selectedIndex), indices lower..upper
// (at most five each side); empty (lower > upper) for no records.
struct Window {
    int center = 0;
    int lower = 0;
    int upper = -1;

    bool isEmpty() const { return upper < lower; }
    int count() const { return isEmpty() ? 0 : upper - lower + 1; }
};
Window visibleWindow(int selectedIndex, int count);

// Where a card stands, relative to the stage centre; angle about the
// vertical axis in degrees.
struct Pose {
    double scale = 1;
    double x = 0;
    double y = 0;
    double angle = 0;
    double opacity = 1;

    bool operator==(const Pose&) const = default;
};
// The settled pose of the card `rel` places from the centre.
Pose cardPose(int rel, bool isPlayingCenter);
// The entrance pose of a card whose settled pose is `settled`.
Pose entrancePose(const Pose& settled);
int cardZ(int rel);
double entranceDelaySeconds(int position);

enum class Role { centerPlaying, center, side };
Role cardRole(int rel, bool isPlaying);

struct Look {
    QColor border;
    double borderWidth = 0;
    QColor shadow;
    double shadowRadius = 0;
    double shadowOffsetY = 0;
};
Look cardLook(Role role);

// "N 首" on the centre card of a record with more than one track.
std::optional<QString> badgeText(const RecordAlbumItem& record, bool isCenter);

// The record plays (for its look): it holds the dispatched track and the
// now-playing controller is playing.
bool cardIsPlaying(const RecordAlbumItem& record, const std::optional<QString>& playingTrackId,
                   bool controllerPlaying);
// The record counts as the playing one (for a tap): it is the playing
// album, or else it holds the dispatched track.
bool recordCountsAsPlaying(const RecordAlbumItem& record, const std::optional<QString>& playingAlbumId,
                           const std::optional<QString>& playingTrackId);

// What a tap on card `index` does.
struct TapAction {
    enum class Kind { openNowPlaying, playAndOpen, step };
    Kind kind = Kind::step;
    int delta = 0;   // for a step

    bool operator==(const TapAction&) const = default;
};
TapAction tapAction(int index, int center, bool countsAsPlaying, bool backendPlaying);

// One row of the "调整音乐风格..." submenu.
struct GenreMenuRow {
    GenreShelf genre;
    QString text;
    bool checked = false;
};
// Every shelf but `all`, in order, the record's own one checked.
QList<GenreMenuRow> genreMenuRows(GenreShelf recordGenre);

bool previousArrowDisabled(const Window& window);
bool nextArrowDisabled(const Window& window, int count);

// The thin floor line under the cards, in stage coordinates.
QRectF floorLineRect(const QSizeF& stageSize);

} // namespace stage

} // namespace halvane
