#pragma once

#include "shop/shop_stage_context.h"

#include <QWidget>

namespace halvane {

class NowPlayingRecordView;
class NowPlayingTabsView;

// The shop's now-playing page: the record side (sleeve, turning disc,
// title and pills) on the left and the lyrics and album tracks tabs on the
// right, 44 apart, padded 54 at both sides and centred in the page. Call
// refresh() whenever the shop's state changes.
class NowPlayingPageView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidePadding = 54;
    static constexpr int kColumnSpacing = 44;

    explicit NowPlayingPageView(const ShopStageContext& context, QWidget* parent = nullptr);

    void refresh();

    NowPlayingRecordView& recordSide() const { return *m_record; }
    NowPlayingTabsView& tabs() const { return *m_tabs; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeChildren();

    NowPlayingRecordView* m_record;
    NowPlayingTabsView* m_tabs;
};

} // namespace halvane
