/*
 * Two centred status pages built in different ways. SyncingPage lays out child widgets, a spinner
 * over a label, and keeps no copy of its text: the label holds it, so setText and text go straight
 * there. NoMatchPage has no children and paints its symbol and fixed text by hand, working out
 * positions from the current size at each paint.
 */
#include "onboarding/status_pages.h"

#include "onboarding/busy_spinner.h"
#include "onboarding/onboarding_style.h"
#include "ui_kit/symbols.h"
#include "ui_kit/text_helpers.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace halvane {

SyncingPage::SyncingPage(QWidget* parent) : QWidget(parent)
{
    // The stretches above and below share the spare height equally, which keeps the spinner and
    // text in the vertical middle.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->addStretch();
    m_spinner = new BusySpinner(this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_text = OnboardingStyle::label({}, uiFont(13.5, QFont::Medium), OnboardingStyle::color("#475569"), this);
    m_text->setAlignment(Qt::AlignHCenter);
    // Reserves one line of text while the label is still empty, so the spinner does not jump when
    // the first progress text arrives.
    m_text->setMinimumHeight(QFontMetrics(m_text->font()).height());
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addStretch();
}

void SyncingPage::setText(const QString& text) { m_text->setText(text); }
QString SyncingPage::text() const { return m_text->text(); }

NoMatchPage::NoMatchPage(QWidget* parent) : QWidget(parent) {}

void NoMatchPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = uiFont(14, QFont::Medium);
    const qreal textHeight = QFontMetricsF(font).height();
    constexpr qreal symbolSize = 38;
    constexpr qreal spacing = 12;
    // Centres symbol, gap and text as one block. With a height of 400 and a text height of 20, top
    // is (400 - 38 - 12 - 20) / 2 = 165: the symbol spans 165 to 203 and the text 215 to 235,
    // leaving 165 below.
    const qreal top = (height() - symbolSize - spacing - textHeight) / 2;
    drawSymbol(p, Symbol::Opticaldisc, QPointF(width() / 2.0, top + symbolSize / 2), symbolSize, QFont::Light,
               OnboardingStyle::color("#94A3B8"));
    p.setFont(font);
    p.setPen(OnboardingStyle::color("#475569"));
    p.drawText(QRectF(0, top + symbolSize + spacing, width(), textHeight), Qt::AlignHCenter | Qt::AlignVCenter, kText);
}

} // namespace halvane
