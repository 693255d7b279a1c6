/*
 * Overrides send() to append each signal to a list, in call order, without calling the base
 * class's send(). A test then inspects the list and picks payload entries by key.
 */
#pragma once

#include "platform/telemetry.h"

#include <QSettings>

namespace halvane::test {

// Keeps the signals a component sends instead of posting them.
class RecordingTelemetry final : public Telemetry {
public:
    struct Signal {
        QString type;
        TelemetryPayload payload;
        // The first entry with this key wins; a missing key gives a null string.
        QString value(const QString& key) const
        {
            for (const auto& [k, v] : payload) {
                if (k == key)
                    return v;
            }
            return {};
        }
    };

    explicit RecordingTelemetry(QSettings& preferences) : Telemetry(preferences) {}

    void send(const QString& type, const TelemetryPayload& payload = {}) override
    {
        sent.append({type, payload});
    }

    QList<Signal> sent;
};

} // namespace halvane::test
