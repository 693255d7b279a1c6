#pragma once

#include "model/library_backend.h"

#include <QString>

class QFontMetricsF;

namespace halvane {

// The texts and the bar width of the local import card, from the store's
// import progress; no widgets.
namespace LocalImportTexts {

inline const QString kTitle = QStringLiteral("正在导入本地音乐");
inline const QString kCancelTitle = QStringLiteral("取消导入");
inline const QString kDefaultPhase = QStringLiteral("正在扫描音乐文件夹...");
inline const QString kCountingText = QStringLiteral("正在统计曲目数量...");
// The fill never gets narrower than this, so 0 % still shows a stub.
inline constexpr double kMinimumFillWidth = 8;

// The card shows while the store imports on the local source.
bool overlayVisible(bool syncing, LibraryBackend backend);

// The phase title, or "正在扫描音乐文件夹..." while none is set.
QString phaseLine(const QString& phaseTitle);

// Whether the counts row shows counts and a percentage (a total of 1 or
// more) rather than the counting text.
bool showsCounts(int totalCount);
// "已处理 a / b 首", or the counting text for a total below 1.
QString countsText(int processed, int total);

// The fraction as the bar and the percentage use it: a value that is not
// a finite number counts as 0, the rest is held to 0…1.
double sanitizedFraction(double fraction);
// round(fraction x 100), halves away from zero, then "%".
QString percentText(double fraction);
// max(trackWidth x fraction, 8).
double fillWidth(double trackWidth, double fraction);

// The file name on one line of `width`, cut in the middle.
QString elidedFileName(const QString& name, const QFontMetricsF& metrics, double width);

} // namespace LocalImportTexts

} // namespace halvane
