#include "shop/record_shop_view.h"

#include "shop/record_shop_selection_state.h"
#include "shop/record_shop_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvane {

namespace {

QLabel* plainLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QPushButton* button(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // The window's arrow keys and Return stay with the window.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

RecordShopView::RecordShopView(RecordShopServices& library, WidgetSettings& settings,
                               RecordShopSelectionState& selection, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_library(library)
    , m_settings(settings)
    , m_selection(selection)
    , m_actions(std::move(actions))
{
    m_nowPlaying = plainLabel(this);
    m_selectedRecord = plainLabel(this);
    QFont big = m_selectedRecord->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_selectedRecord->setFont(big);

    auto* previous = button(QStringLiteral("‹"), this);
    auto* next = button(QStringLiteral("›"), this);
    auto* collapse = button(QStringLiteral("收起为桌面小组件"), this);
    connect(previous, &QPushButton::clicked, this, [this] {
        if (m_actions.onStep)
            m_actions.onStep(-1, false);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        if (m_actions.onStep)
            m_actions.onStep(1, false);
    });
    connect(collapse, &QPushButton::clicked, this, [this] {
        if (m_actions.onCollapseToWidget)
            m_actions.onCollapseToWidget();
    });

    auto* stage = new QHBoxLayout;
    stage->addWidget(previous);
    stage->addWidget(m_selectedRecord, 1);
    stage->addWidget(next);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(collapse, 0, Qt::AlignRight);
    layout->addStretch(1);
    layout->addLayout(stage);
    layout->addStretch(1);
    layout->addWidget(m_nowPlaying);

    connect(&m_selection, &RecordShopSelectionState::selectedIndexChanged, this, &RecordShopView::refresh);
    connect(&m_selection, &RecordShopSelectionState::isShowingNowPlayingChanged, this, &RecordShopView::refresh);
    refresh();
}

QString RecordShopView::nowPlayingText() const
{
    return m_nowPlaying->text();
}

QString RecordShopView::selectedRecordText() const
{
    return m_selectedRecord->text();
}

void RecordShopView::refresh()
{
    const QString title = m_library.nowPlayingTitle();
    m_nowPlaying->setText(title.isEmpty() ? QString() : QStringLiteral("正在播放：") + title);

    const QList<RecordAlbumItem> items = m_library.filteredItems();
    if (items.isEmpty()) {
        m_selectedRecord->clear();
        return;
    }
    const RecordAlbumItem& item = items.at(qBound(0, m_selection.selectedIndex(), int(items.size()) - 1));
    m_selectedRecord->setText(item.subtitle.isEmpty() ? item.title : item.title + QLatin1Char('\n') + item.subtitle);
}

} // namespace halvane
