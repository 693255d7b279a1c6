#pragma once

#include "model/live_track.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace halvane {

class ScriptRunner;
class Workspace;

// What the desktop music apps' state scripts answer, read the same way for
// every app: "state|||id|||name|||artist|||album|||…", the fields after the
// album being the app's own.
namespace ScriptedAppReply {

inline constexpr double kUnknownDuration = 180;

// How an app's tracks look on the shelf.
struct AppStyle {
    const char* idPrefix;
    const char* name;   // also the genre and the comment's author
    const char* accentHex;
    const char* secondaryHex;
    const char* hotComment;
    MusicSource source;
};

// Whether the app runs and a script could reach it; no process lookup is
// made when no script can run.
bool canAsk(const ScriptRunner& runner, const Workspace& workspace, const QString& bundleIdentifier);

// The reply's fields; none for an absent or empty reply or one with fewer
// than `minimumCount` fields.
std::optional<QStringList> fields(const std::optional<QString>& reply, int minimumCount);

// A number written in plain decimal notation over the whole field.
std::optional<double> readNumber(const QString& field);

// The live track of the shared fields (state, id, name, artist, album).
LiveTrack liveTrack(const QStringList& fields, const AppStyle& style);

} // namespace ScriptedAppReply

} // namespace halvane
