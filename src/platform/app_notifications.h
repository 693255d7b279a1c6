#pragma once

#include <QObject>
#include <QString>

namespace halvane {

// The process-wide notification centre between windows and views: a name is
// posted without an object, and observers connect (queued) to `posted`.
class AppNotifications final : public QObject {
    Q_OBJECT
public:
    static AppNotifications& shared();

    void post(const QString& name);

Q_SIGNALS:
    void posted(const QString& name);
};

} // namespace halvane
