#pragma once

#include <QCollator>
#include <QLocale>
#include <QList>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

namespace halvane {

// Sorts items ascending by a text the way a file browser lists names:
// letters without regard to case, runs of digits by their value ("Track 2"
// before "Track 10"). Items whose texts compare equal keep their order.
template <typename T, typename TextOf>
void naturalSort(QList<T>& items, TextOf textOf)
{
    // The C locale's collator compares code points and knows no numbers, so
    // that locale sorts as English does.
    const QLocale system = QLocale::system();
    QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(items.size()));
    for (const T& item : items)
        keys.push_back(collator.sortKey(textOf(item)));
    std::vector<qsizetype> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    QList<T> sorted;
    sorted.reserve(items.size());
    for (qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace halvane
