#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace halvane {

class LyricRowsView;
class PaintedButton;
class WidgetServices;
class WidgetSettings;

// The back of the widget card: the cover blurred and darkened, the title
// with "artist · year · genre", a button that turns the card back, a
// divider, the lyrics (current line highlighted and glided to the middle
// whenever it changes) and, when the track has one, the hot comment in
// corner brackets. The card's size follows the style and size settings; it
// is centred in this widget, whose margin takes its shadow. All outside
// text is drawn as plain text.
class CardBackView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 22;
    static constexpr double kPadding = 16;
    static constexpr double kSpacing = 10;
    static constexpr double kBackgroundBlur = 26;
    static constexpr double kDimOpacity = 0.55;
    static constexpr double kTitleFontSize = 13.5;
    static constexpr double kMetaFontSize = 10.5;
    static constexpr double kTitleHeight = 17;
    static constexpr double kMetaHeight = 13;
    static constexpr double kFlipBackSymbolSize = 18;
    static constexpr double kCommentFontSize = 11;
    static constexpr double kCommentPadding = 10;
    static constexpr double kCommentRadius = 12;
    static inline const QString kFlipBackToolTip = QStringLiteral("翻回专辑封面");

    CardBackView(WidgetServices& music, WidgetSettings& settings, std::function<void()> onFlipBack,
                 QWidget* parent = nullptr);

    // Readies the hidden face to be photographed for a turn towards it: the
    // lines laid out and the current one centred, as they will stand once
    // the turn has ended.
    void prepareToShow();

    QRectF cardRect() const;
    QRectF headerRect() const;
    QRectF commentRect() const;   // empty without a hot comment
    QRectF lyricsRect() const;

    LyricRowsView* rows() const { return m_rows; }
    QScrollArea* scroller() const { return m_scroller; }
    PaintedButton* flipBackButton() const { return m_flipBack; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onNowPlaying();
    void onPosition();
    void layoutChildren();
    void reloadRows();
    void centreCurrentRow(bool animated);
    const QPixmap& background(qreal dpr);
    QStringList commentLines() const;

    WidgetServices& m_music;
    WidgetSettings& m_settings;
    QScrollArea* m_scroller = nullptr;
    LyricRowsView* m_rows = nullptr;
    PaintedButton* m_flipBack = nullptr;
    QString m_rowsTrackId;
    QString m_backgroundKey;
    QPixmap m_background;
};

} // namespace halvane
