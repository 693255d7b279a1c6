#pragma once

#include <QColor>

namespace halvane {

// The record shop's recurring colours.
namespace ShopPalette {

inline QColor hex(const char* rgb, double alpha = 1.0)
{
    QColor color = QColor::fromString(QLatin1String(rgb));
    color.setAlphaF(float(alpha));
    return color;
}

inline QColor ink(double alpha = 1.0) { return hex("#0F172A", alpha); }
// The greys are shaded toward black just enough to read where the shop
// draws them on its darkest surface (the backdrop under the strongest genre
// glow, #F2E2E8), and so on every lighter card and bar: text in
// `secondary` and `mutedText` at 4.5:1 (from #64748B and #94A3B8), symbols
// in `muted` at 3:1 (from #94A3B8).
inline QColor secondary(double alpha = 1.0) { return hex("#59677C", alpha); }
inline QColor mutedText(double alpha = 1.0) { return hex("#5F6876", alpha); }
inline QColor muted(double alpha = 1.0) { return hex("#747F90", alpha); }
inline QColor toolbarSymbol(double alpha = 1.0) { return hex("#334155", alpha); }
inline QColor accent(double alpha = 1.0) { return hex("#FF4B5C", alpha); }
// The accent as text (a failure, a playing row, the favourite artists'
// card): shaded just enough to read at 4.5:1 on the darkest surface it
// takes, the playing row's accent tint over that backdrop.
inline QColor accentText(double alpha = 1.0) { return hex("#AF343F", alpha); }
inline QColor white(double alpha = 1.0) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
inline QColor black(double alpha = 1.0) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }

} // namespace ShopPalette

} // namespace halvane
