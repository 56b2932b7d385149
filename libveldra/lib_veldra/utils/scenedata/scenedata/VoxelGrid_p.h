#pragma once

// Internal to the library: the voxel key and the voxel table of the filters.

#include <QVector3D>

#include <cmath>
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

/// A hash table from voxel key to a cell number, numbering cells 0, 1, 2, ...
/// in the order in which their keys first arrive. Open addressing with linear
/// probing; the free slot marker is a key with bit 63 set, which no voxel key has.
class CellIndex
{
public:
    CellIndex() { allocate(1024); }

    /// The number of the key's cell, creating it when missing (`created` tells).
    quint32 findOrCreate(quint64 key, bool& created)
    {
        std::size_t slot = slotOf(key);
        while (true) {
            const quint64 stored = m_keys[slot];
            if (stored == key) {
                created = false;
                return m_cells[slot];
            }
            if (stored == FreeSlot)
                break;
            slot = (slot + 1) & m_mask;
        }
        created = true;
        const auto cell = quint32(m_count);
        m_keys[slot] = key;
        m_cells[slot] = cell;
        if (++m_count > m_limit)
            grow();
        return cell;
    }

    /// Number of cells.
    std::size_t size() const { return m_count; }

private:
    static constexpr quint64 FreeSlot = ~quint64(0);

    std::size_t slotOf(quint64 key) const
    {
        // The finaliser of MurmurHash3 spreads the packed axes over all bits.
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        key *= 0xc4ceb9fe1a85ec53ULL;
        key ^= key >> 33;
        return std::size_t(key) & m_mask;
    }

    void allocate(std::size_t capacity)
    {
        m_keys.assign(capacity, FreeSlot);
        m_cells.assign(capacity, 0);
        m_mask = capacity - 1;
        m_limit = capacity / 10 * 7;
    }

    void grow()
    {
        std::vector<quint64> keys;
        std::vector<quint32> cells;
        keys.swap(m_keys);
        cells.swap(m_cells);
        allocate(keys.size() * 2);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == FreeSlot)
                continue;
            std::size_t slot = slotOf(keys[i]);
            while (m_keys[slot] != FreeSlot)
                slot = (slot + 1) & m_mask;
            m_keys[slot] = keys[i];
            m_cells[slot] = cells[i];
        }
    }

    std::vector<quint64> m_keys;
    std::vector<quint32> m_cells;
    std::size_t m_mask = 0;
    std::size_t m_limit = 0;
    std::size_t m_count = 0;
};

} // namespace voxelgrid
} // namespace korv
