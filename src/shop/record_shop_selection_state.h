#pragma once

#include <QObject>

namespace halvane {

// The record shop's selection, shared by the shop window controller and the
// record shop view.
class RecordShopSelectionState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(bool isShowingGenreGrid READ isShowingGenreGrid WRITE setShowingGenreGrid NOTIFY isShowingGenreGridChanged)
    Q_PROPERTY(bool isShowingNowPlaying READ isShowingNowPlaying WRITE setShowingNowPlaying NOTIFY isShowingNowPlayingChanged)

public:
    explicit RecordShopSelectionState(QObject* parent = nullptr) : QObject(parent) {}

    // The centre record of the store's filtered records; may lie outside
    // them after a filter change.
    int selectedIndex() const { return m_selectedIndex; }
    bool isShowingGenreGrid() const { return m_isShowingGenreGrid; }
    bool isShowingNowPlaying() const { return m_isShowingNowPlaying; }

    void setSelectedIndex(int index);
    void setShowingGenreGrid(bool showing);
    void setShowingNowPlaying(bool showing);

Q_SIGNALS:
    void selectedIndexChanged();
    void isShowingGenreGridChanged();
    void isShowingNowPlayingChanged();

private:
    int m_selectedIndex = 0;
    bool m_isShowingGenreGrid = false;
    bool m_isShowingNowPlaying = false;
};

} // namespace halvane
