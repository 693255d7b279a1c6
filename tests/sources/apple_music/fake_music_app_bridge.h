#pragma once

#include "sources/apple_music/music_app_bridge.h"

#include <QList>
#include <QStringList>

#include <coroutine>
#include <memory>

namespace halvane::test {

// The Music app as the test scripts it: whether it runs, and the output of
// each script by a fragment of its text. A script whose fragment is held
// waits until the test answers it, so replies can arrive late.
class FakeMusicAppBridge final : public MusicAppBridge {
public:
    bool running = false;
    QStringList scripts;   // every script run, in order

    // Scripts containing `fragment` answer `output` (the newest rule first).
    void answer(const QString& fragment, std::optional<QString> output) { m_rules.prepend({fragment, output, false}); }
    // Scripts containing `fragment` wait for `resolve`.
    void hold(const QString& fragment) { m_rules.prepend({fragment, std::nullopt, true}); }

    int heldCount() const { return int(m_held.size()); }
    QString heldScript(int index) const { return m_held[index]->script; }
    // Answers the held script at `index` (0: the oldest).
    void resolve(int index, std::optional<QString> output)
    {
        const std::shared_ptr<Held> held = m_held.takeAt(index);
        held->output = std::move(output);
        held->handle.resume();
    }

    bool isMusicAppRunning() const override { return running; }
    QCoro::Task<std::optional<QString>> run(QString script) override
    {
        scripts.append(script);
        for (const Rule& rule : std::as_const(m_rules)) {
            if (!script.contains(rule.fragment))
                continue;
            if (!rule.held) {
                const std::optional<QString> output = rule.output;
                co_return output;
            }
            auto held = std::make_shared<Held>();
            held->script = script;
            // A named awaiter: g++ 12 destroys a temporary one twice across the suspension.
            HeldAwaiter awaiter{this, held};
            const std::optional<QString> output = co_await awaiter;
            co_return output;
        }
        co_return std::nullopt;
    }

private:
    struct Rule {
        QString fragment;
        std::optional<QString> output;
        bool held;
    };
    struct Held {
        QString script;
        std::coroutine_handle<> handle;
        std::optional<QString> output;
    };
    struct HeldAwaiter {
        FakeMusicAppBridge* bridge;
        std::shared_ptr<Held> held;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            held->handle = handle;
            bridge->m_held.append(held);
        }
        std::optional<QString> await_resume() const { return held->output; }
    };

    QList<Rule> m_rules;
    QList<std::shared_ptr<Held>> m_held;
};

} // namespace halvane::test
