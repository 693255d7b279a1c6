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
    std::vector<size_t> order(size_t(items.size()));
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    // Puts item order[i] at i, cycle by cycle, in place: no second list.
    T* data = items.data();
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start)
            continue;
        T held = std::move(data[start]);
        size_t at = start;
        while (order[at] != start) {
            const size_t from = order[at];
            data[at] = std::move(data[from]);
            order[at] = at;
            at = from;
        }
        data[at] = std::move(held);
        order[at] = at;
    }
}

} // namespace halvane
