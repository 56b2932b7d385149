#pragma once

// Internal to the library: the voxel key and the voxel table of the filters.

#include <QVector3D>

#include <QtGlobal>

#include <vector>

namespace korv {
namespace voxelgrid {

/// Number of bits each axis keeps in a voxel key.
constexpr int AxisBits = 21;
constexpr quint64 AxisMask = (quint64(1) << AxisBits) - 1;

/// The shift applied for a voxel size exponent: exponents are taken modulo 64.
inline int exponentShift(int exponent)
{
    return exponent & 63;
}

/// The voxel index of one coordinate in metres: its millimetre value,
/// truncated toward zero, divided by 2^shift rounding down. False when the
/// coordinate is not finite or its millimetre value does not fit 64 bits.
inline bool axisIndex(float coordinate, int shift, qint64& index)
{
    const double millimetres = double(coordinate) * 1000.0;
    // The bounds are -2^63 (representable) and 2^63 (the first value beyond).
    if (!(millimetres >= -9223372036854775808.0 && millimetres < 9223372036854775808.0))
        return false;
    index = qint64(millimetres) >> shift;
    return true;
}

/// The 64-bit voxel key of a position: the low 21 bits of the z, y and x voxel
/// indices from the most to the least significant; bit 63 is always 0. False
/// when the position has no key (see `axisIndex`).
inline bool key(const QVector3D& position, int shift, quint64& result)
{
    qint64 x = 0;
    qint64 y = 0;
    qint64 z = 0;
    if (!axisIndex(position.x(), shift, x) || !axisIndex(position.y(), shift, y)
        || !axisIndex(position.z(), shift, z))
        return false;
    result = ((quint64(z) & AxisMask) << (2 * AxisBits)) | ((quint64(y) & AxisMask) << AxisBits)
        | (quint64(x) & AxisMask);
    return true;
}

/// Spreads the packed axes of a voxel key over all 64 bits (the finaliser of
/// MurmurHash3).
inline quint64 mix(quint64 key)
{
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return key;
}

/// A bit per hashed key that answers "certainly absent" for most keys not
/// added, in a few bits per key, so that look-ups of empty voxels mostly stay
/// in the cache. It uses the high bits of the mixed key, the table the low ones.
class KeyFilter
{
public:
    /// Room for about 16 bits per key.
    explicit KeyFilter(std::size_t keys)
    {
        int bits = 10;
        while ((std::size_t(1) << bits) < keys * 16 && bits < 40)
            ++bits;
        m_shift = 64 - bits;
        m_words.assign((std::size_t(1) << bits) / 64 + 1, 0);
    }

    void add(quint64 key)
    {
        const quint64 bit = mix(key) >> m_shift;
        m_words[bit / 64] |= quint64(1) << (bit % 64);
    }

    bool mayContain(quint64 key) const
    {
        const quint64 bit = mix(key) >> m_shift;
        return (m_words[bit / 64] >> (bit % 64)) & 1;
    }

private:
    int m_shift = 0;
    std::vector<quint64> m_words;
};

/// The slot of a voxel table that only tells which voxels are occupied.
struct KeySlot
{
    quint64 key;
};

/// The slot of a voxel table that numbers its cells 0, 1, 2, ... in the order
/// in which their keys first arrive, and counts the points that fall into each
/// and the rays that pass through it. The pass count saturates at 2^32 − 1, which changes no decision that a
/// 32-bit count of points can make.
struct CellSlot
{
    quint64 key;
    quint32 cell;
    quint32 points;
    quint32 passes;

    void addPass()
    {
        if (passes != ~quint32(0))
            ++passes;
    }
};

/// A hash table of voxel slots keyed by voxel key: open addressing with linear
/// probing in one array, so that a look-up touches one cache line. The free
/// slot marker is a key with bit 63 set, which no voxel key has.
template <typename Slot>
class VoxelTable
{
public:
    static constexpr quint64 FreeSlot = ~quint64(0);

    /// Room for `expected` voxels before the table first grows.
    explicit VoxelTable(std::size_t expected)
    {
        std::size_t capacity = 1024;
        while (capacity / 10 * 7 < expected)
            capacity *= 2;
        allocate(capacity);
    }

    /// The key's slot, created (all but the key zero) when missing, as
    /// `created` tells. The slot stays valid until the next call.
    Slot& findOrCreate(quint64 key, bool& created)
    {
        if (m_count >= m_limit)
            grow();
        std::size_t slot = slotOf(key);
        while (true) {
            Slot& candidate = m_slots[slot];
            if (candidate.key == key) {
                created = false;
                return candidate;
            }
            if (candidate.key == FreeSlot)
                break;
            slot = (slot + 1) & m_mask;
        }
        created = true;
        ++m_count;
        Slot& fresh = m_slots[slot];
        fresh = Slot{};
        fresh.key = key;
        return fresh;
    }

    /// The key's slot, or null when the table has none.
    Slot* find(quint64 key)
    {
        std::size_t slot = slotOf(key);
        while (true) {
            Slot& candidate = m_slots[slot];
            if (candidate.key == key)
                return &candidate;
            if (candidate.key == FreeSlot)
                return nullptr;
            slot = (slot + 1) & m_mask;
        }
    }

    /// Starts loading the key's first slot into the cache.
    void prefetch(quint64 key) const { __builtin_prefetch(&m_slots[slotOf(key)]); }

    /// Number of voxels.
    std::size_t size() const { return m_count; }

    /// Calls `visit` with every occupied slot, in table order.
    template <typename Visit>
    void forEach(Visit visit) const
    {
        for (const Slot& slot : m_slots) {
            if (slot.key != FreeSlot)
                visit(slot);
        }
    }

private:
    std::size_t slotOf(quint64 key) const { return std::size_t(mix(key)) & m_mask; }

    void allocate(std::size_t capacity)
    {
        Slot free{};
        free.key = FreeSlot;
        m_slots.assign(capacity, free);
        m_mask = capacity - 1;
        m_limit = capacity / 10 * 7;
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        allocate(old.size() * 2);
        for (const Slot& slot : old) {
            if (slot.key == FreeSlot)
                continue;
            std::size_t index = slotOf(slot.key);
            while (m_slots[index].key != FreeSlot)
                index = (index + 1) & m_mask;
            m_slots[index] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_limit = 0;
    std::size_t m_count = 0;
};

} // namespace voxelgrid
} // namespace korv
