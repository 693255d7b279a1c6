/*
 * Builds a signal as JSON and posts it from a coroutine that nobody awaits. send() checks the
 * endpoint first, then calls requestBody(), which fetches the hashed user id and the session id.
 * Building a body is therefore not read-only: it can create the anonymous id and store it in the
 * preferences.
 */
#include "platform/telemetry.h"

#include "platform/http_client.h"
#include "platform/installed.h"
#include "platform/logging.h"
#include "platform/preferences.h"
#include "platform/service_endpoints.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSettings>
#include <QSysInfo>
#include <QUuid>

namespace halvane {

namespace {

const QString kClientVersionEntry = QStringLiteral("telemetryClientVersion:HalvaneNative-1.0");

QString uppercaseUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString applicationVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // Without the fallback, an unset version would send `appVersion:` with nothing after it.
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

// Fire and forget: nothing awaits the signal; its reply is read within the
// web client's limits and only a failure is logged.
QCoro::Task<> post(QNetworkRequest request, QByteArray body)
{
    // Request and body are parameters by value, so they live in the coroutine's frame; references
    // to send()'s locals would dangle once it returns.
    const HttpResponse response = co_await HttpClient::send(request, QByteArrayLiteral("POST"), body);
    HttpClient::logFailure(response, lcApp(), QStringLiteral("telemetry signal"));
}

} // namespace

Telemetry::Telemetry(QSettings& preferences, QString appId)
    : m_preferences(preferences)
    , m_appId(std::move(appId))
{
}

Telemetry& Telemetry::shared()
{
    return Installed<Telemetry>::require("Telemetry");
}

QString Telemetry::sessionID()
{
    // Kept in memory only and created at first use, so a restart begins a new session.
    static const QString id = uppercaseUuid();
    return id;
}

QUrl Telemetry::endpointURL()
{
    return ServiceEndpoints::url(ServiceEndpoints::Service::Telemetry, QStringLiteral("/v2/"));
}

QString Telemetry::hexString(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex());
}

QString Telemetry::clientUser()
{
    QString id = m_preferences.value(QString::fromLatin1(kAnonymousIdKey)).toString();
    if (id.isEmpty()) {
        id = uppercaseUuid();
        m_preferences.setValue(QString::fromLatin1(kAnonymousIdKey), id);
        // Written out at once, so that an id already used in a signal is not lost in a crash and
        // replaced by another at the next start.
        m_preferences.sync();
    }
    // The hash covers the stored text as it stands, so even a change of letter case in the id
    // would produce a different user.
    return hexString(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256));
}

QByteArray Telemetry::requestBody(const QString& type, const TelemetryPayload& payload)
{
    QJsonArray entries;
    entries.append(QString(QStringLiteral("appVersion:") + applicationVersion()));
    entries.append(QString(QStringLiteral("osVersion:") + QSysInfo::prettyProductName()));
    entries.append(kClientVersionEntry);
    // A pair such as `source` and `menu` becomes `source:menu`. Duplicates are kept: a caller's
    // own `appVersion` would stand beside the built-in entry.
    for (const auto& [key, value] : payload)
        entries.append(QString(key + u':' + value));

    const QJsonObject signal{
        {QStringLiteral("appID"), m_appId},
        {QStringLiteral("clientUser"), clientUser()},
        {QStringLiteral("sessionID"), sessionID()},
        {QStringLiteral("type"), type},
        {QStringLiteral("payload"), entries},
        {QStringLiteral("isTestMode"), false},
    };
    return QJsonDocument(QJsonArray{signal}).toJson(QJsonDocument::Compact);
}

void Telemetry::send(const QString& type, const TelemetryPayload& payload)
{
    // An endpoint that is no web address (HALVANE_ENDPOINT_TELEMETRY=off)
    // turns the signals off: nothing is built, stored or sent.
    QNetworkRequest request(endpointURL());
    if (!HttpClient::isWebUrl(request.url()))
        return;
    const QByteArray body = requestBody(type, payload);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(kRequestTimeoutMs);
    // A QCoro task starts at the call and runs to its first suspension; dropping the returned task
    // does not cancel the rest.
    post(request, body);
}

} // namespace halvane
