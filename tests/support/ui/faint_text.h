#pragma once

#include "ui_kit/readable_color.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QFontMetrics>
#include <QImage>
#include <QHash>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QString>
#include <QWidget>

namespace halvane::test {

// A text label that does not stand out enough from what lies behind it.
struct FaintText {
    QString text;
    double contrast = 0;
};

// What `root` shows where `widget` is, with the widget's `ink` made
// transparent: the pixels behind its text.
inline QImage grabWithout(QWidget& root, QWidget& widget, QPalette::ColorRole ink)
{
    const QPalette saved = widget.palette();
    QPalette clear = saved;
    clear.setColor(ink, Qt::transparent);
    widget.setPalette(clear);
    const QImage behind =
        root.grab(QRect(widget.mapTo(&root, QPoint(0, 0)), widget.size())).toImage().convertToFormat(QImage::Format_RGB32);
    widget.setPalette(saved);
    return behind;
}

// The visible text labels under `root` whose text reaches less than
// `minimum` contrast against the mean colour behind it: each label is
// grabbed once with its text made transparent, so its own background and
// everything painted under it count.
inline QList<FaintText> faintLabels(QWidget& root, double minimum = kReadableContrast)
{
    QList<FaintText> faint;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().trimmed().isEmpty() || label->size().isEmpty())
            continue;
        const QColor ink = label->palette().color(label->foregroundRole());
        const QImage behind = grabWithout(root, *label, label->foregroundRole());
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < behind.height(); ++y) {
            for (int x = 0; x < behind.width(); ++x) {
                const QRgb p = behind.pixel(x, y);
                r += qRed(p);
                g += qGreen(p);
                b += qBlue(p);
            }
        }
        const double n = double(behind.width()) * behind.height();
        const QColor background(int(r / n), int(g / n), int(b / n));
        const double contrast = contrastRatio(readableOn(ink, background, 0), background);
        if (contrast < minimum)
            faint.append({label->text(), contrast});
    }
    return faint;
}

// The visible push buttons under `root` whose label reaches less than
// `minimum` against any pixel the style paints behind it, at rest or, with
// `hovered`, under the pointer: each button is grabbed once with its label
// made transparent, and its label's colour is held against every pixel of
// the box its text takes, row by row.
inline QList<FaintText> faintButtons(QWidget& root, double minimum = kReadableContrast, bool hovered = false)
{
    QList<FaintText> faint;
    for (QPushButton* button : root.findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(&root) || button->text().trimmed().isEmpty() || button->size().isEmpty())
            continue;
        const QColor ink = button->palette().color(QPalette::ButtonText);
        const bool wasUnder = button->testAttribute(Qt::WA_UnderMouse);
        button->setAttribute(Qt::WA_UnderMouse, hovered);
        const QImage behind = grabWithout(root, *button, QPalette::ButtonText);
        button->setAttribute(Qt::WA_UnderMouse, wasUnder);
        const QFontMetrics metrics(button->font());
        const QRect text = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                               QSize(metrics.horizontalAdvance(button->text()), metrics.ascent()),
                                               behind.rect());
        double worst = 21;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                const QColor background = behind.pixelColor(x, y);
                worst = std::min(worst, contrastRatio(readableOn(ink, background, 0), background));
            }
        }
        if (worst < minimum)
            faint.append({button->text(), worst});
    }
    return faint;
}

// How a drawn mark (an icon, a bar) in `picture` stands out from what lies
// behind it: the background is the picture's commonest colour, the mark its
// pixel that differs most from it.
inline double markContrast(const QImage& picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

// How text or a symbol drawn on a coloured fill (a red or a green button)
// stands out from the fill really behind it. The fill is every pixel of
// strong colour whose 5 x 5 neighbourhood is flat, so that no antialiased
// edge of the ink counts; the ink is the pixel that differs most from the
// fill's middle colour; the result is the ink against the fill pixel it
// reads worst on within the box the ink takes (the whole fill when none of
// it shows there). None when the picture holds no such fill.
inline std::optional<double> inkOnColouredFill(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const auto flat = [&](int cx, int cy) {
        const QRgb centre = image.pixel(cx, cy);
        for (int y = cy - 2; y <= cy + 2; ++y) {
            for (int x = cx - 2; x <= cx + 2; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAbs(qRed(p) - qRed(centre)) > 8 || qAbs(qGreen(p) - qGreen(centre)) > 8
                    || qAbs(qBlue(p) - qBlue(centre)) > 8)
                    return false;
            }
        }
        return true;
    };
    QList<std::pair<QPoint, QColor>> fill;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturationF() > 0.45f && c.valueF() > 0.3f && flat(x, y))
                fill.append({QPoint(x, y), c});
        }
    }
    if (fill.isEmpty())
        return std::nullopt;
    QList<QColor> colours;
    for (const auto& [at, c] : std::as_const(fill))
        colours.append(c);
    std::sort(colours.begin(), colours.end(), [](const QColor& a, const QColor& b) { return a.lightness() < b.lightness(); });
    const QColor middle = colours.at(colours.size() / 2);
    QColor ink = middle;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (contrastRatio(c, middle) > contrastRatio(ink, middle))
                ink = c;
        }
    }
    // The box of the ink: pixels standing out from the fill at least half
    // as far as the ink does.
    QRect box;
    const double strong = 1 + (contrastRatio(ink, middle) - 1) / 2;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (contrastRatio(image.pixelColor(x, y), middle) >= strong)
                box |= QRect(x, y, 1, 1);
        }
    }
    double worst = 21;
    double worstAnywhere = 21;
    for (const auto& [at, c] : std::as_const(fill)) {
        worstAnywhere = std::min(worstAnywhere, contrastRatio(ink, c));
        if (box.adjusted(-1, -1, 1, 1).contains(at))
            worst = std::min(worst, contrastRatio(ink, c));
    }
    return worst < 21 ? worst : worstAnywhere;
}

inline std::string describe(const QList<FaintText>& faint)
{
    QString text;
    for (const FaintText& f : faint)
        text += QStringLiteral("\n  %1:1 \"%2\"").arg(f.contrast, 0, 'f', 2).arg(f.text);
    return text.toStdString();
}

// A desktop's dark palette as a theme sets it: the main roles only (the
// placeholder role keeps Qt's default, as many themes leave it).
inline QPalette darkDesktopPalette()
{
    QPalette dark;
    const QColor window(0x2b, 0x2b, 0x2e);
    const QColor text(0xf2, 0xf2, 0xf2);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

// A qt6ct colour scheme as its file lists it: the active colours in Qt's
// role order (the placeholder left as Qt has it), then the colours it gives
// the disabled roles that differ.
inline QPalette qt6ctScheme(std::initializer_list<QRgb> active,
                            std::initializer_list<std::pair<QPalette::ColorRole, QRgb>> disabled)
{
    QPalette palette;
    int role = 0;
    for (const QRgb rgb : active) {
        if (role != QPalette::NoRole)
            palette.setColor(QPalette::ColorRole(role), QColor(rgb));
        ++role;
    }
    for (const auto& [disabledRole, rgb] : disabled)
        palette.setColor(QPalette::Disabled, disabledRole, QColor(rgb));
    return palette;
}

// qt6ct's "darker" colour scheme.
inline QPalette darkerDesktopPalette()
{
    return qt6ctScheme({0xffffff, 0x424245, 0x979797, 0x5e5c5b, 0x302f2e, 0x4a4947, 0xffffff, 0xffffff, 0xffffff,
                        0x3d3d3d, 0x222020, 0xe7e4e0, 0x12608a, 0xf9f9f9, 0x0986d3, 0xa70b06, 0x5c5b5a, 0xffffff,
                        0x3f3f36, 0xffffff},
                       {{QPalette::WindowText, 0x808080}, {QPalette::Text, 0x808080}, {QPalette::ButtonText, 0x808080}});
}

// qt6ct's "waves" colour scheme: grey text on a deep blue.
inline QPalette wavesDesktopPalette()
{
    return qt6ctScheme({0xb0b0b0, 0x010b2c, 0x979797, 0x5e5c5b, 0x302f2e, 0x4a4947, 0xb0b0b0, 0xb0b0b0, 0xb0b0b0,
                        0x010b2c, 0x010b2c, 0xb0b0b0, 0x302f2e, 0xb0b0b0, 0x0986d3, 0xa70b06, 0x5c5b5a, 0xffffff,
                        0x0a0a0a, 0xffffff},
                       {{QPalette::WindowText, 0x808080}, {QPalette::Text, 0x808080}, {QPalette::ButtonText, 0x808080},
                        {QPalette::Base, 0x00071d}, {QPalette::Window, 0x00071d}, {QPalette::Highlight, 0x00071d}});
}

// The desktop palettes every view is measured on: the style's light one
// and qt6ct's "darker" and "waves" schemes.
inline QList<std::pair<const char*, QPalette>> measuredDesktopPalettes()
{
    return {{"light", QApplication::style()->standardPalette()},
            {"darker", darkerDesktopPalette()},
            {"waves", wavesDesktopPalette()}};
}

// Sets the application's palette for one scope, then puts the old one back.
class ScopedAppPalette final {
public:
    explicit ScopedAppPalette(const QPalette& palette) : m_saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ScopedAppPalette() { QApplication::setPalette(m_saved); }
    ScopedAppPalette(const ScopedAppPalette&) = delete;
    ScopedAppPalette& operator=(const ScopedAppPalette&) = delete;

private:
    QPalette m_saved;
};

} // namespace halvane::test
