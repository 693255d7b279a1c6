#pragma once

#include "model/demo_cover_design.h"
#include "ui_kit/animated_value.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace halvane {

class PaintedButton;

// The ring of demo album cards of the preview page, with the two arrows
// above them. Paints the placement of PreviewCarousel for the selection
// (spring-animated) and reports taps, swipes and arrow clicks; keeps no
// model of its own beyond what refresh() hands it.
class PreviewCardsView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSelectionSpring[] = {0.36, 0.82};
    static constexpr double kPlayingSpring[] = {0.35, 0.8};
    static constexpr double kArrowFadeSeconds = 0.18;
    static constexpr int kArrowSide = 38;
    static constexpr int kArrowInset = 12;

    struct Card {
        QString id;
        int coverResourceIndex = 0;
        QString title;
        QString artist;
    };

    explicit PreviewCardsView(QWidget* parent = nullptr);

    void setCards(const QList<Card>& cards);
    // The selection, the play state and the arrows' visibility; animates.
    void refresh(int selectedIndex, bool isPlaying, bool arrowsShown);

    // Paints the cover of a demo album into `square`: the packaged picture
    // when there is one, else its design drawn with its title and artist.
    static void paintCover(QPainter& painter, const QRectF& square, const Card& card);
    // The drawn design of each demo cover.
    static DemoCoverDesign coverDesign(int coverResourceIndex);

    // The card under `point` (the nearest first), or -1.
    int cardAt(QPointF point) const;
    bool arrowsInteractive() const;
    PaintedButton* previousArrow() const { return m_previous; }
    PaintedButton* nextArrow() const { return m_next; }

    QSize sizeHint() const override { return {880, 310}; }

Q_SIGNALS:
    void cardTapped(int index);
    void swiped(double translationX);
    void stepRequested(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTransform cardTransform(int index) const;
    QRectF cardRect() const;
    QString faceKey(int index, bool centre) const;
    const QPixmap& face(int index, bool centre);
    PaintedButton* makeArrow(bool next);

    QList<Card> m_cards;
    QHash<QString, QPixmap> m_faces;
    bool m_facesHeldBack = false;   // once, for the first frame on screen
    int m_selected = 0;
    double m_unwrapped = 0;   // the selection, counted on without wrapping
    bool m_hasSelection = false;
    bool m_arrowsShown = false;
    AnimatedValue m_position{0};
    AnimatedValue m_centreScale{1};
    AnimatedValue m_arrowOpacity{0};
    PaintedButton* m_previous = nullptr;
    PaintedButton* m_next = nullptr;
    QPointF m_pressAt;
    bool m_pressed = false;
};

} // namespace halvane
