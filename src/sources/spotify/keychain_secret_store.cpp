#include "sources/spotify/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>


namespace halvane {

namespace {

// Runs a configured job to its end. The job is deleted from the event loop:
// its `finished` signal is still being delivered when this resumes.
template <typename Job>
QCoro::Task<QKeychain::Error> runJob(Job* job, QString key)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    job->deleteLater();
    co_return error;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<SecretStore::ReadResult> KeychainSecretStore::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    // Read the text as the job finishes (it is deleted later).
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
