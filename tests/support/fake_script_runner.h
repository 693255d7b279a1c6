#pragma once

#include "platform/script_runner.h"

#include <QMutex>
#include <QStringList>

#include <atomic>
#include <functional>

namespace halvane::test {

// Answers scripts from the test's rules instead of running them, and keeps
// every script text it was given. Safe to call from worker threads.
class FakeScriptRunner final : public ScriptRunner {
public:
    using Rule = std::function<std::optional<QString>(const QString& source)>;

    // The first rule whose script contains `fragment` answers; no rule means
    // the script failed.
    void answer(const QString& fragment, std::optional<QString> reply)
    {
        QMutexLocker lock(&m_mutex);
        m_rules.prepend({fragment, [reply](const QString&) { return reply; }});
    }
    void answer(const QString& fragment, Rule rule)
    {
        QMutexLocker lock(&m_mutex);
        m_rules.prepend({fragment, std::move(rule)});
    }

    std::optional<QString> run(const QString& source) override
    {
        Rule rule;
        {
            QMutexLocker lock(&m_mutex);
            m_scripts.append(source);
            for (const auto& [fragment, r] : m_rules) {
                if (source.contains(fragment)) {
                    rule = r;
                    break;
                }
            }
        }
        return rule ? rule(source) : std::nullopt;
    }

    // A runner that is not there: canRun() says no, as without HALVANE_SCRIPT_RUNNER.
    void setCanRun(bool canRun) { m_canRun = canRun; }
    bool canRun() const override { return m_canRun; }

    QStringList scripts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_scripts;
    }
    void clearScripts()
    {
        QMutexLocker lock(&m_mutex);
        m_scripts.clear();
    }

private:
    mutable QMutex m_mutex;
    QList<std::pair<QString, Rule>> m_rules;
    QStringList m_scripts;
    std::atomic<bool> m_canRun{true};
};

} // namespace halvane::test
