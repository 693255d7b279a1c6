#pragma once

#include "sources/spotify/secret_store.h"

#include <QHash>
#include <QStringList>

namespace halvane::test {

// A secret service in memory. With `available` false it behaves like a
// desktop without one: reads find nothing and writes fail.
class FakeSecretStore final : public SecretStore {
public:
    bool available = true;
    QHash<QString, QString> secrets;
    QStringList log;   // "write key", "remove key", in order
    int reads = 0;

    QCoro::Task<ReadResult> read(QString key) override
    {
        ++reads;
        if (!available)
            co_return ReadResult{ReadStatus::unavailable, {}};
        if (!secrets.contains(key))
            co_return ReadResult{ReadStatus::notFound, {}};
        co_return ReadResult{ReadStatus::found, secrets.value(key)};
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        log.append(QStringLiteral("write ") + key);
        if (!available)
            co_return false;
        secrets.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        log.append(QStringLiteral("remove ") + key);
        if (!available)
            co_return false;
        secrets.remove(key);
        co_return true;
    }
};

} // namespace halvane::test
