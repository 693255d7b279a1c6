#include "sources/spotify/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace halvane {

namespace {

// Runs a configured job to its end; the job is deleted afterwards.
template <typename Job>
QCoro::Task<QKeychain::Error> runJob(Job* job, QString key)
{
    std::unique_ptr<Job> owned(job);
    owned->setAutoDelete(false);
    owned->setInsecureFallback(false);
    owned->setKey(key);
    owned->start();
    co_await qCoro(owned.get(), &QKeychain::Job::finished);
    co_return owned->error();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    // The job stays alive until runJob's frame ends; read its text there.
    QString text;
    QObject::connect(job, &QKeychain::Job::finished, job, [job, &text] { text = job->textData(); });
    const QKeychain::Error error = co_await runJob(job, key);
    ReadResult result;
    if (error == QKeychain::NoError) {
        result.status = ReadStatus::found;
        result.value = text;
    } else if (error == QKeychain::EntryNotFound) {
        result.status = ReadStatus::notFound;
    }
    co_return result;
}

QCoro::Task<bool> KeychainSecretStore::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(value);
    const QKeychain::Error error = co_await runJob(job, key);
    co_return error == QKeychain::NoError;
}

QCoro::Task<bool> KeychainSecretStore::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    const QKeychain::Error error = co_await runJob(job, key);
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace halvane
