/*
 * Splits the page between a record widget of its hinted size and a tabs widget that takes the
 * remaining width, passing refreshes to both only while the page is visible.
 */
#include "shop/now_playing_page_view.h"

#include "shop/now_playing_record_view.h"
#include "shop/now_playing_tabs_view.h"

namespace halvane {

NowPlayingPageView::NowPlayingPageView(const ShopStageContext& context, QWidget* parent)
    : QWidget(parent)
    , m_record(new NowPlayingRecordView(context, this))
    , m_tabs(new NowPlayingTabsView(context, this))
{
}

void NowPlayingPageView::refresh()
{
    // A hidden page skips the work; showEvent() catches up by refreshing.
    if (!isVisible())
        return;
    m_record->refresh();
    m_tabs->refresh();
}

void NowPlayingPageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    placeChildren();
    refresh();
}

void NowPlayingPageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void NowPlayingPageView::placeChildren()
{
    const int margin = NowPlayingRecordView::kShadowMargin;
    // The hint includes the shadow margin on each side, so it is taken off for placing and added
    // back around the geometry below.
    const QSize left = m_record->sizeHint() - QSize(2 * margin, 2 * margin);
    const int rightWidth = qMax(0, width() - 2 * kSidePadding - left.width() - kColumnSpacing);
    const int rightHeight = qMin(NowPlayingTabsView::kMaxHeight, height());
    const int top = qMax(0, (height() - left.height()) / 2);
    m_record->setGeometry(kSidePadding - margin, top - margin, left.width() + 2 * margin, left.height() + 2 * margin);
    // Lowered so its shadow margin stays beneath the tabs.
    m_record->lower();
    // The right column hangs from its top, centred on the record side.
    const int rightTop = qMax(0, (height() - rightHeight) / 2);
    m_tabs->setGeometry(kSidePadding + left.width() + kColumnSpacing, rightTop, rightWidth, rightHeight);
}

} // namespace halvane
