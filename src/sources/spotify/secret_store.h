#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace halvane {

// The desktop's secret service as the Spotify source uses it: one text
// secret per key. Every operation is asynchronous and runs on the GUI
// thread. An implementation never stores a secret anywhere in the clear: when
// no secret service answers, reads find nothing and writes fail.
class SecretStore {
public:
    enum class ReadStatus {
        found,
        notFound,      // the service answered: no such secret
        unavailable,   // no service, access denied or any other failure
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::unavailable;
        QString value;   // empty unless found
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // True when the service stored the secret.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    // True when the secret is gone (also when there was none).
    virtual QCoro::Task<bool> remove(QString key) = 0;
};

} // namespace halvane
