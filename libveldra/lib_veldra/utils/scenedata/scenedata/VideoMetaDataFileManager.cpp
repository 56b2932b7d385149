/*
 * Converts between thermal frame series and packed records through QDataStream. Both directions
 * call prepare() first, so version and byte order agree, and stream time, min and max in that
 * order. read() takes records until the file ends or one is incomplete; write() builds all bytes
 * in memory and touches the file only when every time has fitted.
 */
#include <scenedata/VideoMetaDataFileManager.h>

#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>

#include <QDataStream>
#include <QFile>

#include <cmath>

namespace korv {

namespace {

constexpr int StreamVersion = 11;

void prepare(QDataStream& stream)
{
    stream.setVersion(StreamVersion);
    stream.setByteOrder(QDataStream::LittleEndian);
}

} // namespace

TimeVector<ThermalFrameInfo> VideoMetaDataFileManager::read(const QString& path, QString* error)
{
    TimeVector<ThermalFrameInfo> frames;
    QFile file;
    if (!RegularFile::open(file, path, MaxFileSize, error))
        return frames;
    QDataStream stream(&file);
    prepare(stream);
    while (!stream.atEnd()) {
        qint64 time = 0;
        qint16 min = 0;
        qint16 max = 0;
        stream >> time >> min >> max;
        if (stream.status() != QDataStream::Ok)
            break; // a partial record at the end (or a read error): dropped
        // The signed fields are cast back to unsigned, so a stored min of 0xFFFF reads as 65535,
        // not -1.
        frames.append(ThermalFrameInfo(Time(double(quint64(time)), usec, true), quint16(min), quint16(max)));
    }
    return frames;
}

bool VideoMetaDataFileManager::write(const QString& path, const TimeVector<ThermalFrameInfo>& frames)
{
    constexpr double TwoTo64 = 18446744073709551616.0;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        prepare(stream);
        for (const ThermalFrameInfo& frame : frames) {
            const double us = std::trunc(frame.timeStamp().value(usec));
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too.
            if (!(us >= 0.0 && us < TwoTo64))
                return false;
            stream << qint64(quint64(us)) << qint16(frame.min()) << qint16(frame.max());
        }
    }
    return WholeFileWriter::writeFile(path, bytes);
}

} // namespace korv
