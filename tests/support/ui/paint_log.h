#pragma once

#include <QEvent>
#include <QHash>
#include <QList>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <initializer_list>

namespace halvane::test {

// The regions the watched widgets paint, and how often they paint.
class PaintLog final : public QObject {
public:
    explicit PaintLog(std::initializer_list<QWidget*> widgets)
    {
        for (QWidget* w : widgets)
            w->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
            frames[watched].append(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
    QHash<QObject*, QRegion> painted;
    QHash<QObject*, QList<QRegion>> frames;   // each paint event's region
};

} // namespace halvane::test
