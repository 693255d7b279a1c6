#pragma once

#include "ui_kit/readable_color.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace halvane::test {

// A text label that does not stand out enough from what lies behind it.
struct FaintText {
    QString text;
    double contrast = 0;
};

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
        const QPalette saved = label->palette();
        const QColor ink = saved.color(label->foregroundRole());
        QPalette clear = saved;
        clear.setColor(label->foregroundRole(), Qt::transparent);
        label->setPalette(clear);
        const QImage behind =
            root.grab(QRect(label->mapTo(&root, QPoint(0, 0)), label->size())).toImage().convertToFormat(QImage::Format_RGB32);
        label->setPalette(saved);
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
