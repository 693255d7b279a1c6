#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

class QLoggingCategory;

namespace halvane {

// Why one web request or tool run gave nothing usable.
enum class StepFailure {
    unreachable,   // no connection, no network, the address cannot be used
    timedOut,      // stopped at its time limit
    notFound,      // the peer has no such thing (HTTP 404/410), or the tool is missing
    badReply,      // an answer arrived but cannot be used (error status, garbage, too large, failed run)
};

// "unreachable", "timed out", "not found", "bad reply".
QString stepFailureText(StepFailure failure);

// Logs one failed step once, as a debug message of `category` (quiet unless
// the category's debug messages are enabled). `step` names what was tried
// ("LRCLIB search", "ncm-cli playlist tracks"); `detail` is the transport's
// or tool's own word. Neither may carry a secret or a full address.
void logStepFailure(const QLoggingCategory& category, const QString& step, StepFailure failure,
                    const QString& detail = {});

// What one web or tool step gave: its value, or why there is none.
template <typename T>
class StepResult {
public:
    StepResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    StepResult(StepFailure failure) : m_state(std::in_place_index<1>, failure) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    // None when ok().
    std::optional<StepFailure> failure() const
    {
        return ok() ? std::nullopt : std::optional<StepFailure>(std::get<1>(m_state));
    }
    bool failedWith(StepFailure kind) const { return !ok() && std::get<1>(m_state) == kind; }

    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    std::optional<T> toOptional() const { return ok() ? std::optional<T>(value()) : std::nullopt; }

private:
    std::variant<T, StepFailure> m_state;
};

// The value `read` (QByteArray -> std::optional<T>) takes from a step's raw
// output; output it cannot read is the `unreadable` failure, logged once.
// A failed raw step passes its failure on (it was logged where it failed).
template <typename T, typename Read>
StepResult<T> readStep(const StepResult<QByteArray>& raw, Read&& read, const QLoggingCategory& category,
                       const QString& step, StepFailure unreadable = StepFailure::badReply)
{
    if (!raw)
        return *raw.failure();
    std::optional<T> value = read(raw.value());
    if (value)
        return StepResult<T>(std::move(*value));
    logStepFailure(category, step, unreadable, QStringLiteral("unreadable output"));
    return unreadable;
}

} // namespace halvane
