#pragma once

#include "shop/source_popover_actions.h"

#include <QWidget>

class QScrollArea;

namespace halvane {

// The content of the top bar's source, grouping and playlist popover, 240
// wide: the sources, the two display modes, the playlists of the source
// (a list of at most 170 high that scrolls) with the source's notice under
// it when it left playlists out, the add-folder button on the local source,
// then refresh and settings. Rows are painted; playlist names are drawn as
// plain text. The rows are laid out once per change and a paint draws only
// those it exposes, so the popover opens as fast with thousands of
// playlists as with a few. It follows the store while open and emits
// contentChanged() when its height may have changed. A denied Apple Music
// choice shows its reason in red below the source rows until the next
// choice or until the popover closes.
class SourcePopover final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;
    static constexpr int kPadding = 14;
    static constexpr int kSpacing = 10;
    static constexpr int kPlaylistMaxHeight = 170;

    explicit SourcePopover(SourcePopoverServices services, QWidget* parent = nullptr);

    const SourcePopoverModel::Model& model() const { return m_model; }
    SourcePopoverActions& actions() { return m_actions; }

    // Re-reads the store, settings and providers.
    void rebuild();

    // The row under `point` (in this widget), for tests and clicks.
    std::optional<SourcePopoverModel::Row> rowAt(QPoint point) const;
    // The on-screen rectangle of the first row (or the notice) whose title is `title`.
    QRect rowRect(const QString& title) const;

    QSize sizeHint() const override;

    // The reason shown for the last denied choice; empty when none is.
    QString denialText() const { return m_denial; }

Q_SIGNALS:
    void contentChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    class RowList;

    void perform(const SourcePopoverModel::Row& row);
    void setDenial(const QString& reason);

    SourcePopoverActions m_actions;
    SourcePopoverModel::Model m_model;
    RowList* m_upper = nullptr;
    QScrollArea* m_playlistScroll = nullptr;
    RowList* m_playlists = nullptr;
    RowList* m_lower = nullptr;
    QString m_denial;
};

} // namespace halvane
