/*
 * Writes a byte array to a path and reports which stage failed. write() picks the route from what
 * is at the path: QSaveFile for a regular file or a free path, writeDirectly() for a device or
 * pipe. Both routes log a failed write with the file's error, while a failed open is only
 * returned.
 */
#include <scenedata/WholeFileWriter.h>

#include <scenedata/SceneDataLog.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace korv::detail {

namespace {

template <typename File>
bool writeAll(File& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size();
}

WholeFileWriter::Outcome writeDirectly(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WholeFileWriter::OpenFailed;
    // The result is kept before close(), so a failed write or flush counts whatever error state
    // close() leaves.
    const bool written = writeAll(file, bytes) && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        qCWarning(sceneDataLog) << "Could not write" << path << file.errorString();
        return WholeFileWriter::WriteFailed;
    }
    return WholeFileWriter::Written;
}

} // namespace

WholeFileWriter::Outcome WholeFileWriter::write(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    // A directory goes on to QSaveFile, whose open() fails on it and gives OpenFailed.
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeDirectly(path, bytes);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return OpenFailed;
    if (!writeAll(file, bytes)) {
        qCWarning(sceneDataLog) << "Could not write" << path << file.errorString();
        file.cancelWriting();
        return WriteFailed;
    }
    if (!file.commit()) {
        qCWarning(sceneDataLog) << "Could not write" << path << file.errorString();
        return WriteFailed;
    }
    return Written;
}

} // namespace korv::detail
