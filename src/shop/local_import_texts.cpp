/*
 * Turns the store's import readings into display strings and bar numbers through stateless
 * functions; percentText and fillWidth both pass their fraction through sanitizedFraction, so the
 * number and the bar agree on bad or out-of-range input.
 */
#include "shop/local_import_texts.h"

#include "model/library_backend_traits.h"
#include "model/text_lines.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace halvane::LocalImportTexts {

bool overlayVisible(bool syncing, LibraryBackend backend)
{
    return syncing && traitsOf(backend).syncShowsImportProgress;
}

QString phaseLine(const QString& phaseTitle)
{
    return phaseTitle.isEmpty() ? kDefaultPhase : phaseTitle;
}

bool showsCounts(int totalCount)
{
    return totalCount >= 1;
}

QString countsText(int processed, int total)
{
    if (!showsCounts(total))
        return kCountingText;
    return QStringLiteral("已处理 %1 / %2 首").arg(processed).arg(total);
}

double sanitizedFraction(double fraction)
{
    // Tested before the clamp because std::clamp would hand a NaN back unchanged; an infinity
    // becomes 0 here too, not 1.
    if (!std::isfinite(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString percentText(double fraction)
{
    // std::lround rounds halves away from zero.
    return QString::number(std::lround(sanitizedFraction(fraction) * 100)) + u'%';
}

double fillWidth(double trackWidth, double fraction)
{
    const double width = std::isfinite(trackWidth) ? std::max(trackWidth, 0.0) : 0.0;
    // At 0.02 a 200-wide track gives 4, lifted to 8.
    return std::max(width * sanitizedFraction(fraction), kMinimumFillWidth);
}

QString elidedFileName(const QString& name, const QFontMetricsF& metrics, double width)
{
    const QString oneLine = splitAtLineBreaks(name).join(u' ');
    return metrics.elidedText(oneLine, Qt::ElideMiddle, std::max(width, 0.0));
}

} // namespace halvane::LocalImportTexts
