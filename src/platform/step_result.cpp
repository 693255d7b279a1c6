/*
 * Turns a step failure into fixed wording and writes it as one debug line, adding the detail in
 * brackets when there is one.
 */
#include "platform/step_result.h"

#include <QLoggingCategory>

namespace halvane {

QString stepFailureText(StepFailure failure)
{
    switch (failure) {
    case StepFailure::unreachable:
        return QStringLiteral("unreachable");
    case StepFailure::timedOut:
        return QStringLiteral("timed out");
    case StepFailure::notFound:
        return QStringLiteral("not found");
    case StepFailure::badReply:
        return QStringLiteral("bad reply");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about an unhandled new one.
    return QString();
}

void logStepFailure(const QLoggingCategory& category, const QString& step, StepFailure failure, const QString& detail)
{
    // Leaves before the text conversions below are spent on a disabled message.
    if (!category.isDebugEnabled())
        return;
    QMessageLogger logger;
    if (detail.isEmpty())
        logger.debug(category, "%s: %s", qUtf8Printable(step), qUtf8Printable(stepFailureText(failure)));
    else
        logger.debug(category, "%s: %s (%s)", qUtf8Printable(step), qUtf8Printable(stepFailureText(failure)),
                    qUtf8Printable(detail));
}

} // namespace halvane
