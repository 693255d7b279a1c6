#pragma once

#include <QWidget>

class QLabel;

namespace halvane {

class BusySpinner;

// The sync page of the empty stage: a spinner above the store's progress
// text, shown verbatim; centred.
class SyncingPage final : public QWidget {
    Q_OBJECT
public:
    explicit SyncingPage(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    BusySpinner* m_spinner = nullptr;
    QLabel* m_text = nullptr;
};

// The notice for a library whose filters match no record.
class NoMatchPage final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral("当前筛选下没有匹配的唱片");
    explicit NoMatchPage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace halvane
