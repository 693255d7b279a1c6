#pragma once

#include "shop/shop_stage_context.h"
#include "shop/transport_rules.h"
#include "shop/transport_snapshot.h"

#include <QWidget>

#include <optional>

namespace halvane {

class CrossFade;
class EqualizerBarsView;
class LyricListView;

// The strip under the record stage, 74 high. While the controller plays a
// track with synced lyrics it shows a small lyric strip (460 wide) around
// the current line; otherwise the centred record's title (with an
// equalizer when it is the playing record) over "subtitle · 第 i / n 张"
// and, for the playing record, the track's place in it; with no centred
// record, nothing. A change of form cross-fades (0.25 s ease-in-out). Call
// refresh() whenever the shop's state changes.
class StageCaptionView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 74;
    static constexpr int kStripWidth = 460;
    static constexpr int kCaptionMaxWidth = 520;
    static constexpr int kRowSpacing = 5;
    static constexpr int kTitleSpacing = 8;
    static constexpr double kEqualizerScale = 0.8;
    static constexpr double kFormFadeSeconds = 0.25;

    explicit StageCaptionView(const ShopStageContext& context, QWidget* parent = nullptr);

    void refresh();

    TransportRules::CaptionForm form() const { return m_form; }
    QString titleText() const { return m_title; }
    QString detailText() const { return m_detail; }
    bool showsEqualizer() const;
    // The lyric strip, made when first shown (or asked for): a shop that
    // plays no synced lyrics never holds one.
    LyricListView& strip();
    const CrossFade& formFade() const { return *m_fade; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeChildren();
    QFont titleFont() const;
    QFont detailFont() const;

    ShopStageContext m_context;
    LyricListView* m_strip = nullptr;
    EqualizerBarsView* m_equalizer;
    CrossFade* m_fade;
    TransportRules::CaptionForm m_form = TransportRules::CaptionForm::empty;
    QString m_title;
    QString m_detail;
    std::optional<TransportSnapshot> m_shown;
    bool m_seasonal = false;
};

} // namespace halvane
