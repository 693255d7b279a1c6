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
    QString previewURL;         // a short clip: packaged ("qrc:/demo/demo-N.ogg") or on a preview server

    bool operator==(const DemoTrack&) const = default;

    // The eight rows in list order, their clips the packaged ones, or on the
    // preview server when HALVANE_ENDPOINT_PREVIEWS names one (read now).
    static QList<DemoTrack> builtIn();
};

} // namespace halvane
