#pragma once

// Helpers shared by the tests of the readers, filters and map elements.

#include <units/Time.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace scenetest {

/// Writes `content` to the file `name` in `dir` and answers its path.
inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return QString();
    return path;
}

/// A valid time of `s` seconds.
inline korv::Time seconds(double s)
{
    return korv::Time(s, korv::sec, true);
}

} // namespace scenetest
