/*
 * Each setter stores the new value before it emits, so listeners can read it back through the
 * getter; setting an equal value stays silent, which keeps listeners that write back from looping.
 */
#include "shop/record_shop_selection_state.h"

namespace halvane {

void RecordShopSelectionState::setSelectedIndex(int index)
{
    if (m_selectedIndex == index)
        return;
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

void RecordShopSelectionState::setShowingGenreGrid(bool showing)
{
    if (m_isShowingGenreGrid == showing)
        return;
    m_isShowingGenreGrid = showing;
    Q_EMIT isShowingGenreGridChanged();
}

void RecordShopSelectionState::setShowingNowPlaying(bool showing)
{
    if (m_isShowingNowPlaying == showing)
        return;
    m_isShowingNowPlaying = showing;
    Q_EMIT isShowingNowPlayingChanged();
}

} // namespace halvane
