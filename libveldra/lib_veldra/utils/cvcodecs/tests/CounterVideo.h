#pragma once
// The video the codec tests read.

#include <videofixtures/VideoFixture.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace cvcodecstest {

/// A counter video made in `dir`: ten frames of 320 x 240, ten a second.
/// Empty, with `error` set, when it could not be made.
inline QString counterVideo(const QTemporaryDir& dir, QString* error)
{
    if (!dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return {};
    }
    const QString video = QDir(dir.path()).filePath(QStringLiteral("counter.mp4"));
    return korv::testing::VideoFixture::makeCounterVideo(video, 1.0, 10, 320, 240, error) ? video : QString();
}

} // namespace cvcodecstest
