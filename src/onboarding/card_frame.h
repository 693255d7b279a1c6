#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace halvane {

// A panel of the onboarding pages and sheets: a rounded rectangle
// (continuous corners) with a fill, a border stroked inside and an
// optional soft shadow below. Its children are laid out as usual inside
// contentsMargins, which leave room for the shadow.
class CardFrame final : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill = QColor(255, 255, 255, 235);
        QColor border = QColor(15, 23, 42, 15);
        double borderWidth = 0.9;
        double radius = 18;
        std::optional<QColor> shadow;
        double shadowRadius = 16;
        double shadowY = 8;
        bool capsule = false;
    };

    explicit CardFrame(const Look& look, QWidget* parent = nullptr);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    // The margin around the shape kept free for the shadow.
    int shadowMargin() const;
    // A column layout for the card's content, `padding` inside the shape.
    QVBoxLayout* makeColumn(int padding, int spacing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

} // namespace halvane
