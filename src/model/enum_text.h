#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace halvane {

// Enumerations whose stored and shown value is a text. Each such enumeration
// specialises EnumTextTable with its cases in declaration order:
//
//   template <> struct EnumTextTable<GenreShelf> {
//       static constexpr std::pair<GenreShelf, const char*> entries[] = {...};
//   };
//
// and gets rawValue(), enumFromRaw<E>() and allCases<E>() from here.
template <typename E>
struct EnumTextTable;

namespace detail {

template <typename E>
const QList<std::pair<E, QString>>& enumTexts()
{
    static const QList<std::pair<E, QString>> texts = [] {
        QList<std::pair<E, QString>> list;
        for (const auto& [value, text] : EnumTextTable<E>::entries)
            list.append({value, QString::fromUtf8(text)});
        return list;
    }();
    return texts;
}

} // namespace detail

// The case's raw text.
template <typename E>
QString rawValue(E value)
{
    for (const auto& [v, text] : detail::enumTexts<E>()) {
        if (v == value)
            return text;
    }
    return {};
}

// The case whose raw text is exactly `text`; nothing for any other text.
template <typename E>
std::optional<E> enumFromRaw(QStringView text)
{
    for (const auto& [v, raw] : detail::enumTexts<E>()) {
        if (raw == text)
            return v;
    }
    return std::nullopt;
}

// Every case in declaration order.
template <typename E>
QList<E> allCases()
{
    QList<E> cases;
    for (const auto& entry : detail::enumTexts<E>())
        cases.append(entry.first);
    return cases;
}

} // namespace halvane
