/*
 * Checks where the playback controls send their commands. TransportActions reads the backend and
 * player state from the view fake, then calls the view or the transport fake and updates the
 * selection. The transport fake logs its calls as text, so one list comparison covers the call,
 * its arguments and the order; records started through the view appear in playTrackCalls instead.
 * Each test gets a fresh fixture, so logs and selection start anew.
 */
#include "shop/transport_actions.h"

#include "fake_transport_services.h"
#include "shop/record_shop_selection_state.h"
#include "support/ui/fake_shop_view_services.h"

#include <gtest/gtest.h>

using namespace halvane;

namespace {

class TransportActionsTest : public ::testing::Test {
protected:
    // Five records of three tracks each. The tests rely on ids such as r2 and r1-t2, and on 3
    // being the first track index out of range.
    TransportActionsTest() { view.setShelf(5, 3); }

    void setBackendPlaying(LibraryBackend backend, bool playing)
    {
        view.backendValue = backend;
        view.readings.player.playing = playing;
        // The controller has a playing flag of its own, set here only for NetEase; the player's
        // flag is set for any backend.
        view.readings.controllerPlaying = backend == LibraryBackend::netease && playing;
    }

    test::FakeShopViewServices view;
    test::FakeTransportServices transport;
    RecordShopSelectionState selection;
    // Declared after the three objects it is built from, since members are initialised in the
    // order they are declared.
    TransportActions actions{view, transport, selection};
};

TEST_F(TransportActionsTest, PlayPauseStartsAnotherRecordOnlyInSilence)
{
    setBackendPlaying(LibraryBackend::localFiles, false);
    // The first argument says whether the given record is the current one. It is not, and nothing
    // plays, so r2 starts at its first track.
    actions.togglePlayPause(false, view.items.at(2));
    ASSERT_EQ(view.playTrackCalls.size(), 1);
    EXPECT_EQ(view.playTrackCalls.first(), std::pair(QStringLiteral("r2"), 0));
    EXPECT_TRUE(transport.calls.isEmpty());

    // While other music plays, the same click pauses that music.
    setBackendPlaying(LibraryBackend::localFiles, true);
    actions.togglePlayPause(false, view.items.at(2));
    // Still 1 from the first click: no second record was started.
    EXPECT_EQ(view.playTrackCalls.size(), 1);
    EXPECT_EQ(transport.calls, QStringList{QStringLiteral("toggle provider 本地音乐")});
}

TEST_F(TransportActionsTest, PlayPauseOfTheCurrentRecordRoutesBySource)
{
    struct Case {
        LibraryBackend backend;
        const char* call;
    };
    // NetEase and Spotify toggle through the controller, the other two through the provider named
    // in the call. The record is current, so it is toggled and not started again, even though
    // nothing is playing.
    for (const Case& c : {Case{LibraryBackend::netease, "toggle controller"}, Case{LibraryBackend::spotify, "toggle controller"},
                          Case{LibraryBackend::localFiles, "toggle provider 本地音乐"},
                          Case{LibraryBackend::appleMusic, "toggle provider Apple Music"}}) {
        transport.calls.clear();
        setBackendPlaying(c.backend, false);
        actions.togglePlayPause(true, view.items.at(0));
        EXPECT_EQ(transport.calls, QStringList{QString::fromUtf8(c.call)}) << rawValue(c.backend).toStdString();
    }
    EXPECT_TRUE(view.playTrackCalls.isEmpty());
}

TEST_F(TransportActionsTest, StepsMoveTheSelectionToTheRecordStarted)
{
    selection.setSelectedIndex(2);
    // The view picks the record: it is given the selected index 2, and the selection takes over
    // whatever index it returns.
    view.playNextResult = 3;
    actions.stepNext();
    EXPECT_EQ(view.playNextIndices, QList<int>{2});
    EXPECT_EQ(selection.selectedIndex(), 3);

    transport.previousResult = std::nullopt;   // an empty shelf: the selection stays
    actions.stepPrevious();
    EXPECT_EQ(transport.calls, QStringList{QStringLiteral("previous from 3")});
    EXPECT_EQ(selection.selectedIndex(), 3);
    transport.previousResult = 1;
    actions.stepPrevious();
    EXPECT_EQ(selection.selectedIndex(), 1);
}

TEST_F(TransportActionsTest, OrderTogglesWriteTheStore)
{
    transport.order = PlaybackOrderMode::shuffle;
    // One order mode is active at a time. Repeat-one replaces shuffle, and turning shuffle off
    // leads to sequential, not back to the mode that was set before it.
    actions.toggleRepeatOne();
    EXPECT_EQ(transport.order, PlaybackOrderMode::repeatOne);
    actions.toggleShuffle();
    EXPECT_EQ(transport.order, PlaybackOrderMode::shuffle);
    actions.toggleShuffle();
    EXPECT_EQ(transport.order, PlaybackOrderMode::sequential);
}

TEST_F(TransportActionsTest, SeeksGoToTheActiveSource)
{
    view.backendValue = LibraryBackend::netease;
    actions.seek(12.5);
    // Spotify seeks go through the provider, although its play and pause go through the
    // controller; NetEase uses the controller for both.
    view.backendValue = LibraryBackend::spotify;
    actions.seek(3);
    EXPECT_EQ(transport.calls, (QStringList{QStringLiteral("seek controller 12.5"), QStringLiteral("seek provider Spotify 3")}));

    // The progress track: a share of the active source's duration, clamped.
    transport.calls.clear();
    view.backendValue = LibraryBackend::appleMusic;
    view.readings.player.duration = 200;
    // Arguments are the position and the width of the track. With 200 s, 100 of 400 gives 50 s; -4
    // is clamped to the start and 450 to the full 200 s.
    actions.seekFromProgressBar(-4, 400);
    actions.seekFromProgressBar(100, 400);
    actions.seekFromProgressBar(450, 400);
    EXPECT_EQ(transport.calls, (QStringList{QStringLiteral("seek provider Apple Music 0"),
                                            QStringLiteral("seek provider Apple Music 50"),
                                            QStringLiteral("seek provider Apple Music 200")}));
    // Apple Music without a known duration: no seek at all.
    transport.calls.clear();
    view.readings.player.duration = 0;
    actions.seekFromProgressBar(100, 400);
    EXPECT_TRUE(transport.calls.isEmpty());
}

TEST_F(TransportActionsTest, PlayingAnAlbumTrackMarksThenDispatches)
{
    EXPECT_TRUE(actions.playAlbumTrack(view.items.at(1), 2));
    // Album and index are marked before the track is dispatched; the list comparison fails if that
    // order changes.
    EXPECT_EQ(transport.calls, (QStringList{QStringLiteral("album r1"), QStringLiteral("index 2"),
                                            QStringLiteral("dispatch r1-t2")}));
    transport.calls.clear();
    // Index 3 is one past the last track. The range is checked before anything is marked, so a
    // refused call leaves the log empty.
    EXPECT_FALSE(actions.playAlbumTrack(view.items.at(1), 3));
    EXPECT_FALSE(actions.playAlbumTrack(view.items.at(1), -1));
    EXPECT_TRUE(transport.calls.isEmpty());
}

} // namespace
