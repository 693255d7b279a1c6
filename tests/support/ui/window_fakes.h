#pragma once

#include "shop/record_shop_services.h"
#include "support/ui/fake_widget_services.h"
#include "support/recording_flip_sounds.h"

#include <QStringList>

namespace halvane::test {

// A shelf, a demo player and players that record what they are asked.
class FakeShopServices final : public RecordShopServices {
public:
    bool libraryHasTracks() const override { return hasTracks; }
    QList<RecordAlbumItem> filteredItems() const override { return items; }
    LibraryBackend backend() const override { return currentBackend; }
    std::optional<int> playNext(const QList<RecordAlbumItem>& shown, int fallbackIndex) override
    {
        calls.append(QStringLiteral("playNext %1").arg(fallbackIndex));
        return shown.isEmpty() ? std::nullopt : nextResult;
    }
    std::optional<int> playPrevious(const QList<RecordAlbumItem>& shown, int fallbackIndex) override
    {
        calls.append(QStringLiteral("playPrevious %1").arg(fallbackIndex));
        return shown.isEmpty() ? std::nullopt : nextResult;
    }
    void playTrack(const RecordAlbumItem& item, int trackIndex) override
    {
        calls.append(QStringLiteral("playTrack %1 %2").arg(item.id).arg(trackIndex));
    }
    void refreshSessionIfNeeded() override { calls.append(QStringLiteral("refresh")); }
    void stepDemo(int delta) override { calls.append(QStringLiteral("demoStep %1").arg(delta)); }
    void toggleDemoPlayback() override { calls.append(QStringLiteral("demoToggle")); }
    QString nowPlayingTitle() const override { return title; }
    bool nowPlayingIsPlaying() const override { return musicPlaying; }
    MusicSource nowPlayingSource() const override { return source; }
    void toggleNowPlaying() override { calls.append(QStringLiteral("toggleNowPlaying")); }
    bool providerIsPlaying(LibraryBackend backend) const override { return playingProviders.contains(backend); }
    void toggleProvider(LibraryBackend backend) override
    {
        calls.append(QStringLiteral("toggleProvider ") + rawValue(backend));
    }

    static RecordAlbumItem record(const QString& id)
    {
        RecordAlbumItem item;
        item.id = id;
        item.title = id;
        return item;
    }

    void setShelf(int count)
    {
        items.clear();
        for (int i = 0; i < count; ++i)
            items.append(record(QStringLiteral("r%1").arg(i)));
        hasTracks = count > 0;
    }

    bool hasTracks = false;
    QList<RecordAlbumItem> items;
    LibraryBackend currentBackend = LibraryBackend::localFiles;
    std::optional<int> nextResult;
    QString title;
    bool musicPlaying = false;
    MusicSource source = MusicSource::demo;
    QList<LibraryBackend> playingProviders;
    QStringList calls;
};

// The now-playing controller as the widget panel sees it.
using FakeWidgetControls = FakeWidgetServices;

} // namespace halvane::test
