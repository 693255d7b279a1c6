/*
 * Covers the parent with a dimmed layer and a card that shows a running import and can cancel it.
 * Store signals are gathered into one queued read, which steers two animated values: the fill of
 * the bar, and the presence that sets opacity and scale. The texts are read from the store at
 * paint time. Painting and mouse handling share layout(), and after an import the widget stays
 * visible until its presence has run down to 0.
 */
#include "shop/local_import_overlay.h"

#include "library/record_library_store.h"
#include "library/widget_settings.h"
#include "shop/local_import_texts.h"
#include "shop/shop_palette.h"
#include "shop/top_bar_model.h"
#include "ui_kit/continuous_corners.h"
#include "ui_kit/shadow_cache.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace halvane {

namespace {

constexpr double kIconSide = 40;
constexpr double kHeaderSpacing = 12;
constexpr double kTitleSpacing = 3;
constexpr double kProgressSpacing = 8;
constexpr double kCancelPadX = 14;
constexpr double kCancelPadY = 6;

QFont titleFont() { return uiFont(15.5, QFont::Bold); }
QFont phaseFont() { return uiFont(12, QFont::Medium); }
QFont countsFont() { return uiFont(11.5, QFont::DemiBold); }
QFont percentFont() { return uiFont(11.5, QFont::Bold); }
QFont waitingFont() { return uiFont(11.5, QFont::Medium); }
QFont fileFont() { return uiFont(11); }
QFont cancelFont() { return uiFont(12, QFont::DemiBold); }

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

} // namespace

LocalImportOverlay::LocalImportOverlay(RecordLibraryStore& store, WidgetSettings& settings, QWidget* parent)
    : QWidget(parent), m_store(store), m_settings(settings)
{
    // Mouse events stop at the overlay instead of passing on to the parent it covers.
    setAttribute(Qt::WA_NoMousePropagation);
    m_fill.setOnChange([this] { update(); });
    m_presence.setOnChange([this] {
        // The store is asked again because an import may have begun during the fade-out while its
        // queued read is still waiting; hiding then would be wrong.
        if (m_presence.value() <= 0 && !isWanted())
            hide();
        update();
    });
    // The element type of this braced list is deduced, so every signal in it must have the same
    // signature.
    for (auto signal : {&RecordLibraryStore::syncProgressFractionChanged, &RecordLibraryStore::syncProcessedCountChanged,
                        &RecordLibraryStore::syncTotalCountChanged, &RecordLibraryStore::syncCurrentItemNameChanged,
                        &RecordLibraryStore::syncPhaseTitleChanged, &RecordLibraryStore::isSyncingChanged,
                        &RecordLibraryStore::backendChanged})
        connect(&store, signal, this, &LocalImportOverlay::scheduleRead);
    // The theme decides how dark the layer behind the card is.
    connect(&settings, &WidgetSettings::shopThemeRawChanged, this, qOverload<>(&QWidget::update));
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // An explicit hide keeps the overlay from appearing together with its parent. It comes before
    // the first read, which shows the overlay if an import is already running.
    hide();
    readProgressNow();
}

bool LocalImportOverlay::isWanted() const
{
    return LocalImportTexts::overlayVisible(m_store.isSyncing(), m_store.backend());
}

// The first signal of a burst queues a read and the others return early until it has run. Five
// changes made before control returns to the event loop thus cost one read, which sees the final
// values.
void LocalImportOverlay::scheduleRead()
{
    if (m_readPending)
        return;
    m_readPending = true;
    QMetaObject::invokeMethod(this, &LocalImportOverlay::readProgressNow, Qt::QueuedConnection);
}

void LocalImportOverlay::readProgressNow()
{
    // Cleared before the store is read, so a signal arriving from here on queues another read.
    m_readPending = false;
    ++m_progressReads;
    const double fraction = LocalImportTexts::sanitizedFraction(m_store.syncProgressFraction());
    const bool wanted = isWanted();
    if (wanted && !m_wasWanted)
        m_fill.setImmediately(fraction);   // a new import starts from its own stub
    else if (fraction != m_fill.target())
        m_fill.animateTo(fraction, EaseCurve::easeOut(kFillSeconds));   // from where the fill stands
    // Keeps the previous answer, so the fill jumps only on the change from not wanted to wanted
    // and is animated at other times.
    m_wasWanted = wanted;
    followStore();
    update();
}

// Compares the animation's target and not its current value, so the many reads during an import do
// not restart a fade that is already under way. A new import during the fade-out turns the target
// back to 1.
void LocalImportOverlay::followStore()
{
    if (isWanted()) {
        if (!isVisible()) {
            show();
            raise();
        }
        if (m_presence.target() != 1)
            m_presence.animateTo(1, EaseCurve::easeInOut(kPresenceSeconds));
    } else if (isVisible() && m_presence.target() != 0) {
        m_presence.animateTo(0, EaseCurve::easeInOut(kPresenceSeconds));
    }
}

bool LocalImportOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Adds up the same rows and gaps that layout() steps through. A change to a row in one needs the
// same change in the other, or the contents no longer fit the card.
double LocalImportOverlay::cardHeight() const
{
    const double header = std::max(kIconSide, lineHeight(titleFont()) + kTitleSpacing + lineHeight(phaseFont()));
    const double progress = kBarHeight + kProgressSpacing + lineHeight(countsFont());
    const double file = m_store.syncCurrentItemName().isEmpty() ? 0 : kCardSpacing + lineHeight(fileFont());
    const double cancel = lineHeight(cancelFont()) + 2 * kCancelPadY;
    return 2 * kCardPadding + header + kCardSpacing + progress + file + kCardSpacing + cancel;
}

// Works from the top down in unscaled widget coordinates, with y as the top of the next row. The
// button's place therefore depends on whether there is a file row.
LocalImportOverlay::Layout LocalImportOverlay::layout() const
{
    Layout parts;
    const double height = cardHeight();
    parts.card = QRectF((width() - kCardWidth) / 2, (this->height() - height) / 2, kCardWidth, height);
    const QRectF inner = parts.card.adjusted(kCardPadding, kCardPadding, -kCardPadding, -kCardPadding);
    const double titleH = lineHeight(titleFont());
    const double phaseH = lineHeight(phaseFont());
    const double headerH = std::max(kIconSide, titleH + kTitleSpacing + phaseH);
    parts.icon = QRectF(inner.left(), inner.top() + (headerH - kIconSide) / 2, kIconSide, kIconSide);
    const double textLeft = parts.icon.right() + kHeaderSpacing;
    // The texts are centred against the icon: if they take 36 in all, the header is 40 high and
    // they start 2 below its top.
    const double textTop = inner.top() + (headerH - titleH - kTitleSpacing - phaseH) / 2;
    parts.title = QRectF(textLeft, textTop, inner.right() - textLeft, titleH);
    parts.phase = QRectF(textLeft, textTop + titleH + kTitleSpacing, inner.right() - textLeft, phaseH);
    double y = inner.top() + headerH + kCardSpacing;
    parts.bar = QRectF(inner.left(), y, inner.width(), kBarHeight);
    y += kBarHeight + kProgressSpacing;
    parts.counts = QRectF(inner.left(), y, inner.width(), lineHeight(countsFont()));
    y += parts.counts.height();
    // Without a file name, fileLine stays an empty rectangle, which tells paintCard() to leave the
    // row out.
    if (!m_store.syncCurrentItemName().isEmpty()) {
        y += kCardSpacing;
        parts.fileLine = QRectF(inner.left(), y, inner.width(), lineHeight(fileFont()));
        y += parts.fileLine.height();
    }
    y += kCardSpacing;
    const QFontMetricsF cancelMetrics(cancelFont());
    const double buttonW = cancelMetrics.horizontalAdvance(LocalImportTexts::kCancelTitle) + 2 * kCancelPadX;
    parts.cancelButton = QRectF(inner.right() - buttonW, y, buttonW, cancelMetrics.height() + 2 * kCancelPadY);
    return parts;
}

void LocalImportOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double presence = std::clamp(m_presence.value(), 0.0, 1.0);
    painter.setOpacity(presence);
    const bool seasonal = TopBarModel::isSeasonal(m_settings.shopThemeRaw());
    // Filled before the scaling below, so the dimmed layer reaches the widget's edges throughout
    // the fade.
    painter.fillRect(rect(), ShopPalette::black(seasonal ? 0.42 : 0.16));

    const Layout parts = layout();
    const QPointF centre = parts.card.center();
    // The card grows from 96% to full size as it fades in; a presence of 0.5 gives 0.98. Moving
    // the origin to the card's centre and back makes it grow around its middle instead of the
    // widget's corner.
    const double scale = 0.96 + 0.04 * presence;
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    paintCard(painter, parts);
}

void LocalImportOverlay::paintCard(QPainter& painter, const Layout& parts) const
{
    ShadowCache::shared().drawShadow(painter, parts.card, 22, ShopPalette::ink(0.16), 32, {0, 14});
    painter.fillPath(continuousRoundedRect(parts.card, 22), ShopPalette::white(0.96));
    strokeInside(painter, parts.card, 22, QPen(ShopPalette::ink(0.08), 1));

    QLinearGradient tile(parts.icon.topLeft(), parts.icon.bottomRight());
    tile.setColorAt(0, ShopPalette::hex("#FF7B54"));
    tile.setColorAt(1, ShopPalette::hex("#FF3D63"));
    painter.fillPath(continuousRoundedRect(parts.icon, 12), tile);
    drawSymbol(painter, Symbol::FolderFillBadgePlus, parts.icon.center(), 17, QFont::DemiBold, Qt::white);

    painter.setPen(ShopPalette::ink());
    painter.setFont(titleFont());
    drawElidedText(painter, parts.title, LocalImportTexts::kTitle, Qt::ElideRight);
    painter.setPen(ShopPalette::secondary());
    painter.setFont(phaseFont());
    drawElidedText(painter, parts.phase, LocalImportTexts::phaseLine(m_store.syncPhaseTitle()), Qt::ElideRight);

    paintBar(painter, parts.bar);
    paintCounts(painter, parts.counts);

    if (!parts.fileLine.isEmpty()) {
        painter.setPen(ShopPalette::muted());
        painter.setFont(fileFont());
        const QString line = LocalImportTexts::elidedFileName(m_store.syncCurrentItemName(), QFontMetricsF(fileFont()),
                                                              parts.fileLine.width());
        painter.drawText(parts.fileLine, Qt::AlignLeft | Qt::AlignVCenter, line);
    }

    painter.fillPath(capsulePath(parts.cancelButton), ShopPalette::hex("#F1F5F9"));
    painter.setPen(ShopPalette::secondary());
    painter.setFont(cancelFont());
    painter.drawText(parts.cancelButton, Qt::AlignCenter, LocalImportTexts::kCancelTitle);
}

// The fill uses the animated value while the percentage is read from the store, so the bar can
// trail the number for a moment. The gradient spans the whole bar rather than the fill, so the
// colour at a given point does not shift as the bar grows.
void LocalImportOverlay::paintBar(QPainter& painter, const QRectF& bar) const
{
    painter.fillPath(capsulePath(bar), ShopPalette::ink(0.08));
    // Capped so that the fill cannot run past the end of the bar.
    const double fillW = std::min(LocalImportTexts::fillWidth(bar.width(), m_fill.value()), bar.width());
    const QRectF fill(bar.left(), bar.top(), fillW, bar.height());
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, ShopPalette::hex("#FF8C42"));
    gradient.setColorAt(1, ShopPalette::hex("#FF3D63"));
    painter.fillPath(capsulePath(fill), gradient);
}

// Counts and percentage share one row, aligned to its left and right ends. While the total is not
// one to show, a waiting text takes the place of both.
void LocalImportOverlay::paintCounts(QPainter& painter, const QRectF& row) const
{
    const int total = m_store.syncTotalCount();
    if (!LocalImportTexts::showsCounts(total)) {
        painter.setPen(ShopPalette::secondary());
        painter.setFont(waitingFont());
        painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, LocalImportTexts::kCountingText);
        return;
    }
    painter.setPen(ShopPalette::hex("#475569"));
    painter.setFont(countsFont());
    drawMonospacedDigits(painter, row, LocalImportTexts::countsText(m_store.syncProcessedCount(), total),
                         Qt::AlignLeft | Qt::AlignVCenter);
    painter.setPen(ShopPalette::hex("#E11D48"));
    painter.setFont(percentFont());
    drawMonospacedDigits(painter, row, LocalImportTexts::percentText(m_store.syncProgressFraction()),
                         Qt::AlignRight | Qt::AlignVCenter);
}

// The layout is computed afresh for press and release, since a file row that comes or goes in
// between moves the button.
void LocalImportOverlay::mousePressEvent(QMouseEvent* event)
{
    m_cancelPressed = layout().cancelButton.contains(event->position());
    event->accept();
}

void LocalImportOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_cancelPressed && layout().cancelButton.contains(event->position());
    m_cancelPressed = false;
    event->accept();
    // The button can still be seen while the overlay fades out, so a click counts only while an
    // import is running.
    if (click && isWanted())
        m_store.cancelLocalImport();
}

// Accepting the event keeps the wheel from scrolling what lies under the overlay.
void LocalImportOverlay::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

} // namespace halvane
