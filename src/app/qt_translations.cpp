#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace halvane::QtTranslations {

namespace {

// Qt 6 asks for the file dialog's type column ("Folder", "Drive", "%1 File")
// under the context of its icon provider, while the installed catalogue still
// holds those texts under the file dialog's context: those look-ups are sent
// on to the catalogue under the file dialog's name.
class QtTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        const QString direct = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!direct.isEmpty() || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return direct;
        return QTranslator::translate("QFileDialog", sourceText, nullptr, n);
    }
};

} // namespace

bool install(QCoreApplication& app)
{
    auto* translator = new QtTranslator(&app);
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace halvane::QtTranslations
