/*
 * Diverts Qt's log messages into one static list while an object lives, and sorts them by type on
 * request. The list belongs to the class, so captures must not overlap: a second one would clear
 * the lines of the first.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace halvane::test {

// Collects the messages of the halvane categories while it lives, with all
// of them enabled, debug included.
class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString text;   // "<category> <message>"
    };

    LogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("halvane.*=true"));
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        // Puts back the handler that the constructor replaced. The collected lines stay readable
        // until the next capture clears them.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList lines()
    {
        QStringList texts;
        for (const Line& line : s_lines)
            texts.append(line.text);
        return texts;
    }
    // The lines a user sees without asking for debug output.
    static QStringList shownByDefault()
    {
        QStringList texts;
        for (const Line& line : s_lines) {
            if (line.type != QtDebugMsg)
                texts.append(line.text);
        }
        return texts;
    }
    static QStringList debugLines()
    {
        QStringList texts;
        for (const Line& line : s_lines) {
            if (line.type == QtDebugMsg)
                texts.append(line.text);
        }
        return texts;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The dot is part of the match, so a category named just "halvane" is left out. Messages
        // that do not match are dropped, not passed to the previous handler.
        if (context.category && QByteArray(context.category).startsWith("halvane."))
            s_lines.append({type, QString::fromUtf8(context.category) + u' ' + message});
    }
    // Static because Qt takes a plain function as handler, which has no object to reach.
    static inline QList<Line> s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace halvane::test
