#pragma once

#include <QList>
#include <QString>

namespace halvane {

// One row of the demo preview list.
struct DemoTrack {
    QString id;                 // "demo-1" ... "demo-8"
    QString title;
    QString artist;
    int coverResourceIndex = 0; // the packaged cover the preview stage shows
    QString previewURL;         // a 30-second AAC clip (.m4a)

    bool operator==(const DemoTrack&) const = default;

    // The eight rows in list order, their clips on the preview server
    // (ServiceEndpoints' PREVIEWS base, read now).
    static QList<DemoTrack> builtIn();
};

} // namespace halvane
