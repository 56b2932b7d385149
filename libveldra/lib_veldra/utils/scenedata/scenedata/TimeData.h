#pragma once

#include <units/Time.h>

#include <QList>
#include <QPair>

#include <cmath>
#include <functional>
#include <limits>

namespace korv {

/// Read and append interface of a series of time-stamped records (T derives
/// from `TimeStamped`), with lookups by time built on the virtual operations
/// alone, so they work on every implementation.
///
/// The lookups rely on the records being in ascending order of `timeStamp`;
/// `append` neither sorts nor checks, so whoever fills a series appends in
/// time order. `at`, `first` and `last` do not check their index. Where a
/// lookup finds nothing it answers a default-constructed record. A bound equal
/// to a default-constructed `Time` means "no bound".
template <typename T>
class TimeData
{
public:
    /// How `valueAt` picks a record for a time inside the series' span.
    enum LookupMode : int {
        Nearest = 0, ///< the nearer of the two records around the time; the later on a tie
        Lower = 1,   ///< the record at or before the time
        Upper = 2,   ///< the record at or after the time
    };

    using Blend = std::function<T(const T& a, const T& b, double ratio)>;
    using Key = std::function<double(const T& record)>;

    virtual ~TimeData() = default;
    virtual void clear() = 0;
    virtual void append(const T& record) = 0;
    virtual int size() const = 0;
    virtual bool isEmpty() const = 0;
    virtual T at(int i) const = 0;
    virtual T last() const = 0;
    virtual T first() const = 0;

    /// Bisects for t and answers the indices (lo, hi) around it: for t within
    /// the series' span lo <= hi <= lo + 1 and time(lo) <= t <= time(hi). When
    /// t is the time of record k the answer is (k, k), except for the last
    /// record of a series of two or more, where it is (size - 2, size - 1).
    /// An empty series answers (0, -1), an empty range.
    QPair<int, int> bracket(const Time& t) const
    {
        int lo = 0;
        int hi = size() - 1;
        if (hi < 0)
            return {0, -1};
        for (;;) {
            const int mid = (lo + hi) / 2;
            const bool lastStep = mid == lo || mid == hi;
            const Time tm = at(mid).timeStamp();
            if (t <= tm)
                hi = mid;
            if (t >= tm)
                lo = mid;
            if (lastStep)
                break;
        }
        return {lo, hi};
    }

    /// The inclusive index range (first, last) of the records between from and
    /// to; a default-constructed bound is no bound. Empty when first > last,
    /// as it is for bounds wholly before or after the series' span.
    QPair<int, int> indexRange(const Time& from, const Time& to) const
    {
        int first = 0;
        int last = size() - 1;
        if (last < 0)
            return {0, -1};
        if ((from != Time() && from > at(last).timeStamp()) || (to != Time() && to < at(0).timeStamp()))
            return {0, -1};
        if (from != Time()) {
            const auto b = bracket(from);
            first = at(b.first).timeStamp() >= from ? b.first : b.second;
        }
        if (to != Time()) {
            const auto b = bracket(to);
            last = at(b.second).timeStamp() <= to ? b.second : b.first;
        }
        return {first, last};
    }

    /// The record for time t by the lookup mode. Before the first record
    /// `Nearest` and `Upper` answer the first record and `Lower` a default one;
    /// after the last, `Nearest` and `Lower` answer the last and `Upper` a
    /// default one.
    T valueAt(const Time& t, LookupMode mode) const
    {
        if (isEmpty())
            return T();
        if (t < first().timeStamp())
            return (mode == Nearest || mode == Upper) ? first() : T();
        if (t > last().timeStamp())
            return (mode == Nearest || mode == Lower) ? last() : T();
        const auto b = bracket(t);
        switch (mode) {
        case Lower:
            return at(b.first);
        case Upper:
            return at(b.second);
        case Nearest: {
            const T lo = at(b.first);
            const T hi = at(b.second);
            const double toLo = std::abs((lo.timeStamp() - t).toDefaultUnit().value());
            const double toHi = std::abs((hi.timeStamp() - t).toDefaultUnit().value());
            return toHi > toLo ? lo : hi;
        }
        }
        return T();
    }

    /// The record at time t blended from the two records around it: the first
    /// pair (i, i + 1) with time(i) <= t <= time(i + 1), walking from the start,
    /// gives blend(record i, record i + 1, ratio) with ratio the position of t
    /// between their times. Times outside the span give the first or the last
    /// record; a series of one record gives it, an empty one a default record.
    /// Two records at the same time blend with ratio 0.
    T interpolatedAt(const Time& t, const Blend& blend) const
    {
        const int n = size();
        if (n == 0)
            return T();
        if (n == 1)
            return first();
        const T head = first();
        if (t <= head.timeStamp())
            return head;
        const T tail = last();
        if (t >= tail.timeStamp())
            return tail;
        T a = head;
        for (int i = 0; i + 1 < n; ++i) {
            const T b = at(i + 1);
            if (a.timeStamp() <= t && t <= b.timeStamp()) {
                const double span = (b.timeStamp() - a.timeStamp()).value(sec);
                const double ratio = span > 0.0 ? (t - a.timeStamp()).value(sec) / span : 0.0;
                return blend(a, b, ratio);
            }
            a = b;
        }
        return T();
    }

    /// The record with the greatest key between from and to (bounds as for
    /// `indexRange`); equal keys go to the later record; a default record when
    /// the range is empty.
    T maximum(const Key& key, const Time& from, const Time& to) const
    {
        return extreme(key, from, to, std::numeric_limits<double>::lowest(),
                       [](double k, double best) { return k >= best; });
    }

    /// The record with the smallest key, as `maximum`.
    T minimum(const Key& key, const Time& from, const Time& to) const
    {
        return extreme(key, from, to, std::numeric_limits<double>::max(),
                       [](double k, double best) { return k <= best; });
    }

private:
    template <typename Better>
    T extreme(const Key& key, const Time& from, const Time& to, double start, Better better) const
    {
        const auto range = indexRange(from, to);
        if (range.first > range.second)
            return T();
        T kept;
        double best = start;
        for (int i = range.first; i <= range.second; ++i) {
            T record = at(i);
            const double k = key(record);
            if (better(k, best)) {
                best = k;
                kept = std::move(record);
            }
        }
        return kept;
    }
};

/// The list-backed series: records stored by value in one contiguous QList,
/// shared between copies of the vector until one of them changes (the share
/// count is atomic, so a vector filled on a worker may be handed to another
/// thread by value).
template <typename T>
class TimeVector : public TimeData<T>
{
public:
    using const_iterator = typename QList<T>::const_iterator;

    TimeVector() = default;

    /// Removes every record; on a list shared with a copy, the copy keeps its
    /// records.
    void clear() override { m_records.clear(); }
    void append(const T& record) override { m_records.append(record); }
    int size() const override { return int(m_records.size()); }
    bool isEmpty() const override { return m_records.isEmpty(); }
    T at(int i) const override { return m_records.at(i); }
    T last() const override { return m_records.last(); }
    T first() const override { return m_records.first(); }

    /// Appends all records of another vector, in their order.
    void appendAll(const TimeVector& other)
    {
        const QList<T> records = other.m_records; // shared copy: appending a vector to itself is safe
        m_records.append(records);
    }

    const_iterator begin() const { return m_records.cbegin(); }
    const_iterator end() const { return m_records.cend(); }

private:
    QList<T> m_records;
};

} // namespace korv
