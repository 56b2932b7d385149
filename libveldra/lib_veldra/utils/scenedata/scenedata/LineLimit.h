#pragma once

#include <scenedata/scenedata_export.h>

#include <QString>
#include <QtGlobal>

namespace korv {

/// The most bytes a line of a point cloud or trajectory text file may hold,
/// its line end aside. Their lines hold a few numbers each: a longer line is
/// a file of another kind (or a sparse file of zeros), refused before it
/// fills the memory.
constexpr qsizetype MaxTextLineLength = qsizetype(64) * 1024;

/// "Could not read <path>: line too long (line <n> holds more than 65536
/// bytes)".
SCENEDATA_EXPORT QString lineTooLongText(const QString& path, quint64 line);

} // namespace korv
