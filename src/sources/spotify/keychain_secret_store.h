#pragma once

#include "sources/spotify/secret_store.h"

namespace halvane {

// Secrets in the desktop's secret service (libsecret or KWallet) through
// QtKeychain, with its insecure fallback off: without a service every job
// fails and nothing is written to a file. The service name groups the
// application's secrets.
class KeychainSecretStore final : public SecretStore {
public:
    static constexpr const char* kDefaultService = "Halvane";

    explicit KeychainSecretStore(QString service = QString::fromLatin1(kDefaultService));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<bool> remove(QString key) override;

private:
    QString m_service;
};

} // namespace halvane
