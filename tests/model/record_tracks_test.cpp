/*
 * Checks a track sequence that can hold its own list, a contiguous run of a shared list, or a
 * selection made through a list of indices. Small numbered tracks are wrapped in each form and
 * read back as ids, so a wrong offset shows up as a wrong number. The tests cover reading,
 * independence once the source list or a sibling changes, and equality by content.
 */
#include "model/record_tracks.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace halvane;

namespace {

// The index becomes both the id and the number in the title, so expected content can be read
// straight off a view's indices.
QList<LibraryTrack> sampleTracks(int count)
{
    QList<LibraryTrack> tracks;
    for (int i = 0; i < count; ++i) {
        LibraryTrack track;
        track.id = QString::number(i);
        track.title = QStringLiteral("Song %1").arg(i);
        tracks.append(track);
    }
    return tracks;
}

QStringList idsOfTracks(const RecordTracks& tracks)
{
    QStringList ids;
    for (const LibraryTrack& track : tracks)
        ids.append(track.id);
    return ids;
}

} // namespace

TEST(RecordTracks, ViewsReadTheirTracksInEveryWay)
{
    const QList<LibraryTrack> all = sampleTracks(8);
    const QList<int> order = {6, 1, 4, 0, 7, 2};
    struct Case {
        const char* name;
        RecordTracks tracks;
        QStringList ids;
    };
    // Both factories take a start and a count; for a pick these are positions in the order list,
    // so 1 and 4 give its entries 1, 4, 0 and 7. mid() counts from the start of the view, not of
    // the source list: the run of tracks 1 to 5 from position 3 leaves 4 and 5, and position 7 of
    // five gives an empty view.
    const Case cases[] = {
        {"own list", RecordTracks(sampleTracks(3)), {"0", "1", "2"}},
        {"run", RecordTracks::run(all, 2, 3), {"2", "3", "4"}},
        {"one track", RecordTracks::run(all, 7, 1), {"7"}},
        {"picked", RecordTracks::picked(all, order, 1, 4), {"1", "4", "0", "7"}},
        {"empty pick", RecordTracks::picked(all, order, 6, 0), {}},
        {"middle of a pick", RecordTracks::picked(all, order, 0, 6).mid(2, 3), {"4", "0", "7"}},
        {"rest of a run", RecordTracks::run(all, 1, 5).mid(3), {"4", "5"}},
        {"past the end", RecordTracks::run(all, 1, 5).mid(7, 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordTracks& tracks = c.tracks;
        // A wrong size ends the test here, before first() and last() are called on the strength of
        // the expected ids alone.
        ASSERT_EQ(tracks.size(), c.ids.size());
        EXPECT_EQ(tracks.isEmpty(), c.ids.isEmpty());
        EXPECT_EQ(idsOfTracks(tracks), c.ids);
        QStringList indexed;
        for (qsizetype i = 0; i < tracks.size(); ++i)
            indexed.append(tracks[i].id);
        EXPECT_EQ(indexed, c.ids);
        if (!c.ids.isEmpty()) {
            EXPECT_EQ(tracks.first().id, c.ids.first());
            EXPECT_EQ(tracks.last().id, c.ids.last());
            EXPECT_EQ(tracks.cend() - tracks.cbegin(), c.ids.size());
            EXPECT_EQ(std::find_if(tracks.cbegin(), tracks.cend(),
                                   [&](const LibraryTrack& t) { return t.id == c.ids.last(); })
                          - tracks.cbegin(),
                      c.ids.size() - 1);
        }
        // Equal to the same tracks held as a list of its own, whatever the form.
        EXPECT_EQ(tracks, RecordTracks(tracks.toList()));
        EXPECT_EQ(tracks.toList().size(), c.ids.size());
    }
    // The run holds tracks 0 and 1, the pick 6 and 1: one differing position is enough for
    // inequality.
    EXPECT_FALSE(RecordTracks::run(all, 0, 2) == RecordTracks::picked(all, order, 0, 2));
}

TEST(RecordTracks, ChangesToTheSharedListOrToOneRecordReachNoOtherRecord)
{
    QList<LibraryTrack> all = sampleTracks(6);
    const QList<int> order = {5, 3, 1, 0, 2, 4};
    const RecordTracks run = RecordTracks::run(all, 1, 2);
    RecordTracks picked = RecordTracks::picked(all, order, 0, 3);
    const RecordTracks samePick = picked;

    // The store replaces a track of its list (a rescan, a genre update).
    all[3].title = QStringLiteral("Renamed");
    // Track 5, dropped here, is the first one in the pick, and its id is still expected there
    // below.
    all.removeLast();
    EXPECT_EQ(run.at(1).title, QStringLiteral("Song 2"));
    EXPECT_EQ(picked.at(1).title, QStringLiteral("Song 3"));

    // A record that grows gets tracks of its own; its siblings keep theirs.
    LibraryTrack extra;
    extra.id = QStringLiteral("x");
    picked.append(extra);
    EXPECT_EQ(idsOfTracks(picked), (QStringList{"5", "3", "1", "x"}));
    EXPECT_EQ(idsOfTracks(samePick), (QStringList{"5", "3", "1"}));
    EXPECT_EQ(idsOfTracks(run), (QStringList{"1", "2"}));

    RecordTracks own = run.mid(1);
    own.reserve(4);
    own.append(extra);
    EXPECT_EQ(idsOfTracks(own), (QStringList{"2", "x"}));
    EXPECT_EQ(idsOfTracks(run), (QStringList{"1", "2"}));
    own.clear();
    EXPECT_TRUE(own.isEmpty());
    own.append(extra);
    EXPECT_EQ(idsOfTracks(own), (QStringList{"x"}));
}

TEST(RecordTracks, EqualWhenTheirTracksAreEqualWhereverTheyAreKept)
{
    QList<LibraryTrack> all = sampleTracks(4);
    all.append(all.at(1));   // a second copy of track 1, at index 4
    // Building from iterators gives this list storage of its own; a plain copy would share its
    // data through Qt's implicit sharing.
    const QList<LibraryTrack> copy(all.cbegin(), all.cend());   // the same tracks, another list
    const QList<int> order = {4, 2, 1, 3, 0};

    struct Row {
        const char* what;
        RecordTracks a;
        RecordTracks b;
        bool equal;
    };
    // In the row with another order, positions 1 to 3 pick tracks 2, 1 and 3 against 1, 2 and 3:
    // the same members, yet unequal. The runs at index 1 and 4 are equal because both hold track
    // 1.
    const Row rows[] = {
        {"same list, same places", RecordTracks::run(all, 1, 2), RecordTracks::picked(all, {1, 2}, 0, 2), true},
        {"same list, equal tracks at other places", RecordTracks::run(all, 1, 1), RecordTracks::run(all, 4, 1), true},
        {"same list, other tracks", RecordTracks::run(all, 0, 2), RecordTracks::run(all, 1, 2), false},
        {"another list, another order", RecordTracks::picked(all, order, 1, 3), RecordTracks::run(copy, 1, 3), false},
        {"another list, same tracks", RecordTracks::run(all, 0, 3), RecordTracks::run(copy, 0, 3), true},
        {"own tracks", RecordTracks(all.mid(2, 2)), RecordTracks::run(all, 2, 2), true},
        {"other sizes", RecordTracks::run(all, 0, 2), RecordTracks::run(all, 0, 3), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.what;
        EXPECT_EQ(row.b == row.a, row.equal) << row.what;
    }
}
