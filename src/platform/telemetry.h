#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class QSettings;

namespace halvane {

// The caller's payload entries, sent in the order given.
using TelemetryPayload = QList<QPair<QString, QString>>;

// Anonymous usage signals: one fire-and-forget POST per signal. Nothing waits
// for the answer, nothing is retried or stored; only the digest of the stored
// anonymous id leaves the machine.
class Telemetry {
public:
    // Reads and writes the anonymous id in `preferences` (not owned).
    explicit Telemetry(QSettings& preferences, QString appId = QStringLiteral(HALVANE_TELEMETRY_APP_ID));
    virtual ~Telemetry() = default;

    // The application's client, the one the composition root built.
    static Telemetry& shared();

    // Sends one signal; returns as soon as the request is on its way.
    virtual void send(const QString& type, const TelemetryPayload& payload = {});

    // SHA-256 of the anonymous id as 64 lower-case hex digits; creates and
    // stores the id when it is missing or empty.
    QString clientUser();

    // The id of this run, the same for every signal of the process.
    static QString sessionID();

    // The ingest address: the configured host with the path "/v2/".
    static QUrl endpointURL();

    static QString hexString(const QByteArray& digest);

    // The JSON body of one signal, as sent.
    QByteArray requestBody(const QString& type, const TelemetryPayload& payload);

    static constexpr int kRequestTimeoutMs = 8000;
    static constexpr const char* kAnonymousIdKey = "hv_telemetry_anon_id";

private:
    QSettings& m_preferences;
    QString m_appId;
};

} // namespace halvane
