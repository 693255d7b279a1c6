#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTemporaryDir>

namespace halvane::test {

// A temporary home for one test: XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_CONFIG_HOME point inside a fresh folder until the object goes away.
class TempHome {
public:
    TempHome();
    ~TempHome();

    QString path() const { return m_dir.path(); }
    QString dataHome() const;
    QString cacheHome() const;
    QString configHome() const;

    // Sets an environment variable until this home goes away.
    void setEnv(const char* name, const QByteArray& value);

private:
    QTemporaryDir m_dir;
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

} // namespace halvane::test
