/*
 * Points the XDG variables at folders below a temporary one and creates them. setEnv() remembers
 * what each variable held, and the destructor puts that back.
 */
#include "support/temp_home.h"

#include <QDir>

namespace halvane::test {

TempHome::TempHome()
{
    setEnv("XDG_DATA_HOME", dataHome().toUtf8());
    setEnv("XDG_CACHE_HOME", cacheHome().toUtf8());
    setEnv("XDG_CONFIG_HOME", configHome().toUtf8());
    QDir().mkpath(dataHome());
    QDir().mkpath(cacheHome());
    QDir().mkpath(configHome());
}

TempHome::~TempHome()
{
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        // An empty optional marks a variable that was not set before, as distinct from one set to
        // an empty value.
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

QString TempHome::dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
QString TempHome::cacheHome() const { return m_dir.path() + QStringLiteral("/cache"); }
QString TempHome::configHome() const { return m_dir.path() + QStringLiteral("/config"); }

void TempHome::setEnv(const char* name, const QByteArray& value)
{
    // Only the first call for a name saves; a second would store the test's own value as the one
    // to restore.
    if (!m_saved.contains(name)) {
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    qputenv(name, value);
}

} // namespace halvane::test
