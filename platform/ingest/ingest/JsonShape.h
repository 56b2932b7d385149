#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

namespace korv {

/// How many items of each kind a JSON value holds, itself included, counted
/// by a scan before anything is parsed: what it takes to hold it once parsed,
/// and what a reader builds of it, follow from these counts.
struct JsonShape
{
    qint64 objects = 0;
    qint64 arrays = 0;
    /// Every value: containers, texts, numbers, literals (not the keys).
    qint64 values = 0;
    /// Object members, that is keys.
    qint64 members = 0;
    /// Texts, keys included.
    qint64 texts = 0;
    /// The bytes of the texts as written between their quotes, and of
    /// those of the keys alone.
    qint64 textBytes = 0;
    qint64 keyBytes = 0;
    /// The objects by where they stand: the keys (as written) that lead to
    /// them from the value, joined by "/", lists passed through ("pois" for
    /// the objects of a list "pois", "pois/snapshots" for those of each
    /// one's "snapshots"); the value itself stands at "". At most 256
    /// places are told apart, each named in at most 512 bytes; the others
    /// count at "*".
    QHash<QByteArray, qint64> objectsAt;
};

} // namespace korv
