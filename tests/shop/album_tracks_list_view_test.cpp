#include "shop/album_tracks_list_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace halvane {
namespace {

RecordAlbumItem recordOf(int trackCount)
{
    RecordAlbumItem item;
    item.id = QStringLiteral("long");
    item.title = QStringLiteral("Long Record");
    item.subtitle = QStringLiteral("Artist");
    for (int i = 0; i < trackCount; ++i) {
        LibraryTrack track;
        track.id = QStringLiteral("t%1").arg(i);
        track.title = QStringLiteral("Track %1").arg(i + 1);
        item.tracks.append(track);
    }
    return item;
}

// The popover's list of a record of 20,000 tracks holds widgets for the rows
// in sight only; the rows the scroll brings in play their own track.
TEST(AlbumTracksListViewTest, LongRecordBuildsOnlyTheRowsInSightAndPlaysTheOneClicked)
{
    QList<int> played;
    AlbumTracksListView list([&](int index) { played.append(index); });
    list.setItem(recordOf(20000));
    list.show();
    EXPECT_EQ(list.rowCount(), 20000);
    EXPECT_EQ(list.list().height(), AlbumTracksListView::kListMaxHeight);
    EXPECT_LE(list.rowWidgetCount(), 12);

    const auto clickRow = [&](int index) {
        QWidget* row = list.row(index);
        ASSERT_NE(row, nullptr) << index;
        ASSERT_TRUE(row->isVisible()) << index;
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    };
    clickRow(1);

    QScrollBar& bar = *list.list().verticalScrollBar();
    bar.setValue(bar.maximum());
    clickRow(19999);
    EXPECT_EQ(list.row(0), nullptr);   // scrolled out of sight

    EXPECT_EQ(played, (QList<int>{1, 19999}));
    EXPECT_LE(list.rowWidgetCount(), 12);

    // A short record needs no more rows than it has.
    list.setItem(recordOf(3));
    EXPECT_EQ(list.rowWidgetCount(), 3);
    clickRow(2);
    EXPECT_EQ(played.last(), 2);
}

} // namespace
} // namespace halvane
