#pragma once

#include "model/genre_shelf.h"
#include "model/record_album_item.h"
#include "platform/scheduler.h"
#include "shop/shop_stage_context.h"
#include "shop/shop_vinyl_disc.h"
#include "ui_kit/animated_value.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace halvane {

class EqualizerBarsView;

// The now-playing page's left column: the record sleeve (the cover, or a
// placeholder) with the vinyl disc behind it, which turns while the active
// source plays and slides further out of the sleeve; under it the title
// (with the equalizer while playing), the artist and two pills: the genre
// and the record's place on the shelf. A new record asks the cover loader
// for the covers around it. The widget reaches kShadowMargin beyond the
// column on every side so the shadows are not cut. Call refresh() whenever
// the shop's state changes.
class NowPlayingRecordView final : public QWidget {
    Q_OBJECT
public:
    // Room around the column for the shadows of the disc and the cover.
    static constexpr int kShadowMargin = 48;
    static constexpr int kLeadingPadding = 8;
    static constexpr int kStackWidth = 410;
    static constexpr int kStackHeight = 292;
    static constexpr int kCoverSide = 286;
    static constexpr double kCoverRadius = 18;
    static constexpr double kDiscOffsetPlaying = 134;
    static constexpr double kDiscOffsetPaused = 56;
    // Twenty frames a second: the disc turns 36° a second, so a frame moves
    // its rim by about four pixels.
    static constexpr int kDiscFrameMs = 50;
    static constexpr int kColumnSpacing = 22;
    static constexpr int kTextSpacing = 7;
    static constexpr double kEqualizerScale = 0.88;

    explicit NowPlayingRecordView(const ShopStageContext& context, QWidget* parent = nullptr);

    void refresh();

    const std::optional<RecordAlbumItem>& item() const { return m_item; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    int position() const { return m_position; }
    // The two pills' texts, empty while not shown.
    QString genrePill() const;
    QString positionPill() const;
    bool isPlaying() const { return m_playing; }
    double discOffset() const { return m_discOffset.value(); }
    double discAngle() const;
    bool isDiscTurning() const { return m_turn.isActive(); }
    // What one turn of the disc repaints: the disc (with its shadow) where
    // the sleeve does not hide it, from the sleeve's rounded corner on.
    QRect turningRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTurning();
    void prefetchNeighbours();
    QRectF coverRect() const;
    QRectF discSquare() const;
    qreal titleWidth() const;
    void placeEqualizer();
    void paintCover(QPainter& p, const QRectF& rect);
    void paintTexts(QPainter& p);
    QPixmap coverPixmap(const QSize& size, qreal dpr);
    // The sleeve (cover, shadow and rim) and the texts, composed once per
    // look, size and device pixel ratio, in the view's coordinates.
    const QPixmap& stillLayer(qreal dpr);

    // What a refresh shows; a refresh that changes none of it repaints nothing.
    struct Look {
        std::optional<QString> itemId;
        std::optional<QString> coverURL;
        QString title;
        QString subtitle;
        std::optional<GenreShelf> genre;
        int position = 0;
        int count = 0;
        bool showsRecordPills = true;
        bool playing = false;
        bool seasonal = false;
        int coverRevision = 0;
        qint64 followedCover = 0;
        bool operator==(const Look&) const = default;
    };

    ShopStageContext m_context;
    ShopVinylDisc m_disc;
    EqualizerBarsView* m_equalizer;
    TimerHandle m_turn;
    AnimatedValue m_discOffset{kDiscOffsetPaused};
    std::optional<RecordAlbumItem> m_item;
    QString m_title;
    QString m_subtitle;
    int m_position = 1;
    int m_count = 0;
    bool m_showsRecordPills = true;
    bool m_playing = false;
    bool m_seasonal = false;
    std::optional<QString> m_prefetchedFor;
    bool m_prefetched = false;
    QImage m_followedCover;
    QString m_coverKey;
    QPixmap m_cover;
    std::optional<Look> m_look;
    std::optional<Look> m_stillLook;
    QPixmap m_still;
};

} // namespace halvane
