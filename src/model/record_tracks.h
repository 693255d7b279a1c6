#pragma once

#include "model/library_track.h"

#include <QList>

#include <compare>
#include <initializer_list>
#include <iterator>

namespace halvane {

// The tracks of one record, read like a const list of tracks. A record built
// from a shelf copies no track: it refers to the shelf's track list (shared,
// so a later change to that list leaves the record as it was) through a run
// of it or through a run of a shared index list. Appending to or assigning a
// list gives the record tracks of its own.
class RecordTracks {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = LibraryTrack;
        using difference_type = qsizetype;
        using pointer = const LibraryTrack*;
        using reference = const LibraryTrack&;

        const_iterator() = default;
        const_iterator(const RecordTracks* tracks, qsizetype index) : m_tracks(tracks), m_index(index) {}

        reference operator*() const { return m_tracks->at(m_index); }
        pointer operator->() const { return &m_tracks->at(m_index); }
        reference operator[](difference_type n) const { return m_tracks->at(m_index + n); }
        const_iterator& operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_index; return was; }
        const_iterator& operator--() { --m_index; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --m_index; return was; }
        const_iterator& operator+=(difference_type n) { m_index += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_index -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_index - b.m_index; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        const RecordTracks* m_tracks = nullptr;
        qsizetype m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = LibraryTrack;
    using size_type = qsizetype;

    RecordTracks() = default;
    // Tracks of the record's own.
    RecordTracks(QList<LibraryTrack> tracks);
    RecordTracks(std::initializer_list<LibraryTrack> tracks) : RecordTracks(QList<LibraryTrack>(tracks)) {}

    // `count` tracks of `all` from `start` on.
    static RecordTracks run(QList<LibraryTrack> all, qsizetype start, qsizetype count);
    // The tracks of `all` at the indices order[start], ..., order[start + count - 1].
    static RecordTracks picked(QList<LibraryTrack> all, QList<int> order, qsizetype start, qsizetype count);

    qsizetype size() const { return m_count; }
    qsizetype count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const LibraryTrack& at(qsizetype i) const { return m_all.at(indexOf(i)); }
    const LibraryTrack& operator[](qsizetype i) const { return at(i); }
    const LibraryTrack& first() const { return at(0); }
    const LibraryTrack& last() const { return at(m_count - 1); }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_count}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The tracks from `position` on, `length` of them (-1: all the rest),
    // sharing this record's list.
    RecordTracks mid(qsizetype position, qsizetype length = -1) const;

    void append(const LibraryTrack& track);
    void reserve(qsizetype size);
    void clear() { *this = {}; }
    QList<LibraryTrack> toList() const;

    bool operator==(const RecordTracks& other) const;

private:
    // Where the record's track `i` is in m_all.
    qsizetype indexOf(qsizetype i) const { return m_order.isEmpty() ? m_start + i : m_order.at(m_start + i); }
    // Whether the record's tracks are the whole of m_all, in order.
    bool ownsItsList() const { return m_order.isEmpty() && m_start == 0 && m_count == m_all.size(); }

    QList<LibraryTrack> m_all;   // shared with the shelf the record came from
    QList<int> m_order;          // empty: the tracks are a run of m_all
    qsizetype m_start = 0;
    qsizetype m_count = 0;
};

} // namespace halvane

Q_DECLARE_TYPEINFO(halvane::RecordTracks, Q_RELOCATABLE_TYPE);
