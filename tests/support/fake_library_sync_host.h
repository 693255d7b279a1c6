/*
 * Plays the host side of a library sync: a sync begins and receives a ticket, reports progress,
 * text and results through the setters, then finishes, fails or is abandoned. The run number and
 * session together decide whether a ticket still counts, and the setters do not check it, so
 * callers must ask first. Everything written stays readable in the fields.
 */
#pragma once

#include "library/library_sync_host.h"

#include <QObject>
#include <QStringList>

#include <utility>

namespace halvane::test {

// A sync host that keeps what syncs write in public fields. It is a QObject,
// so runs see it go away and post to it. A ticket is current while no newer
// sync began and `session` is unchanged.
class FakeLibrarySyncHost : public QObject, public LibrarySyncHost {
public:
    quint64 run = 0;
    quint64 session = 0;
    bool syncing = false;
    bool failed = false;
    QStringList texts;   // every status text, in order
    LibrarySyncProgress progress;
    QList<NetEasePlaylistSummary> playlists;
    QString selected;
    QList<LibraryTrack> shelved;
    int abandons = 0;
    std::function<void()> whenAbandoned;

    QString text() const { return texts.isEmpty() ? QString() : texts.last(); }

    // A second begin replaces the stored callback without calling it and makes the earlier ticket
    // stale. From run 0 the first ticket carries run 1, the next one run 2.
    Ticket beginSync(std::function<void()> abandoned) override
    {
        syncing = true;
        failed = false;
        whenAbandoned = std::move(abandoned);
        return {++run, session};
    }
    bool isCurrentSync(const Ticket& ticket) const override { return ticket.run == run && ticket.session == session; }
    bool isSyncing() const override { return syncing; }
    void finishSync(const Ticket& ticket) override
    {
        // Compares the run alone, so a sync whose session has changed can still clear the syncing
        // state.
        if (ticket.run != run)
            return;
        whenAbandoned = nullptr;
        syncing = false;
    }
    void failSync(const Ticket& ticket, const QString& text) override
    {
        if (!isCurrentSync(ticket))
            return;
        texts.append(text);
        failed = true;
        finishSync(ticket);
    }
    void abandonRunningSync() override
    {
        if (!syncing)
            return;
        ++abandons;
        // Moves the run on before the callback, so a finish or failure the callback reports with
        // its old ticket is ignored.
        ++run;
        // The callback is taken out of the field before it runs, so it cannot be called a second
        // time.
        if (const std::function<void()> stop = std::exchange(whenAbandoned, nullptr))
            stop();
        syncing = false;
    }
    void setSyncProgressText(const QString& text) override { texts.append(text); }
    void setSyncProgress(const LibrarySyncProgress& value) override { progress = value; }
    void setSyncProgressFraction(double fraction) override { progress.fraction = fraction; }
    QString adoptPlaylists(const QList<NetEasePlaylistSummary>& fetched, const std::optional<QString>& requested,
                           const QString& fallback) override
    {
        // An empty fetch keeps the playlists already held.
        if (!fetched.isEmpty())
            playlists = fetched;
        // A requested id wins, then the present selection, and the fallback is used when neither
        // exists. With "a" selected and nothing requested, "a" stays.
        selected = requested ? *requested : (selected.isEmpty() ? fallback : selected);
        return selected;
    }
    void setPlaylists(const QList<NetEasePlaylistSummary>& value) override { playlists = value; }
    void setSelectedPlaylistId(const QString& id) override { selected = id; }
    void shelveTracks(const QList<LibraryTrack>& tracks, const ShelvedText& text) override
    {
        shelved = tracks;
        texts.append(text(tracks.size(), 0));
    }
};

} // namespace halvane::test
