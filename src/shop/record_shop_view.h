#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace halvane {

class RecordShopSelectionState;
class RecordShopServices;
class WidgetSettings;

// The record shop window's content: for now a plain view of the playing
// title and the selected record, with step and collapse buttons.
class RecordShopView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onCollapseToWidget;
        std::function<void(int step, bool fast)> onStep;
        std::function<void()> onRapidStop;
    };

    RecordShopView(RecordShopServices& library, WidgetSettings& settings, RecordShopSelectionState& selection,
                   Actions actions, QWidget* parent = nullptr);

    // Re-reads the playing title and the selected record.
    void refresh();

    QString nowPlayingText() const;
    QString selectedRecordText() const;

private:
    RecordShopServices& m_library;
    WidgetSettings& m_settings;
    RecordShopSelectionState& m_selection;
    Actions m_actions;
    QLabel* m_nowPlaying = nullptr;
    QLabel* m_selectedRecord = nullptr;
};

} // namespace halvane
