#include "sources/local/local_file_name_parser.h"

#include "model/text_lines.h"

#include <QRegularExpression>

namespace halvane {

namespace {

// A leading track number with its separators, when text follows.
const QRegularExpression& trackNumberPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,3}[\\.\\-\\s_]+(?=\\S)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Separators between artist and title, tried in this order.
const QString kSeparators[] = {QStringLiteral(" - "), QStringLiteral(" \u2013 "), QStringLiteral(" \u2014 ")};

bool isBlank(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

// Trims blanks (spaces and tabs), not line breaks.
QString trimmedBlanks(const QString& text)
{
    return trimmedWhere(text, isBlank).toString();
}

} // namespace

ParsedFileName LocalFileNameParser::parseFileName(const QString& baseName)
{
    QString cleaned = baseName;
    cleaned.replace(QStringLiteral("+-+"), QStringLiteral(" - "));
    cleaned.replace(u'+', u' ');
    cleaned = cleaned.trimmed();
    cleaned.remove(trackNumberPattern());

    for (const QString& separator : kSeparators) {
        const qsizetype at = cleaned.indexOf(separator);
        if (at < 0)
            continue;
        const QString artist = trimmedBlanks(cleaned.left(at));
        const QString title = trimmedBlanks(cleaned.mid(at + separator.size()));
        if (!artist.isEmpty() && !title.isEmpty())
            return {artist, title};
    }
    return {QString(), cleaned.isEmpty() ? baseName : cleaned};
}

} // namespace halvane
