#pragma once

#include <telemetryfeed/KelnetFeed.h>
#include <telemetryfeed/telemetryfeed_export.h>

#include <kelnetqt/Packet.h>
#include <tasks/TaskInfo.h>

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

namespace kelnetqt {
class Wrapper;
}

namespace korv {

/// The feed of a recorded packet log (".kvn"): the file is read in chunks of
/// `ChunkSize` bytes through a frame decoder; the family definitions recorded
/// at its head set the endpoint's version table, and every packet goes to the
/// endpoint's dispatcher, whose families fill the robot (see `KelnetFeed`),
/// all but the thermal frames: they are most of a log's bytes and nothing
/// reads them from a log's robot (an opened flight shows the thermal video of
/// its own files), so the robot's `thermalFrames` stay empty.
///
/// - `load` reports progress after every chunk and returns false at once when
///   the task's abort is requested (the task is then neither failed nor
///   succeeded); a file that does not open fails the task with "Could not open
///   log file"; damaged frames, stray bytes and an unfinished last frame are
///   dropped.
/// - A definition's "id" and "version" set the family's version, read as 0
///   when missing; a version newer than our own family's is not applied
///   (warning), since our code cannot read a newer layout.
///
/// The endpoint is built for this one log, is not owned and must outlive the
/// feed; feed, endpoint and robot belong to the thread that calls `load`.
class TELEMETRYFEED_EXPORT KelnetLogFeed : public KelnetFeed
{
    Q_OBJECT
public:
    static constexpr qint64 ChunkSize = 8192;

    KelnetLogFeed(Robot* robot, KelnetEndpoint* endpoint, QObject* parent = nullptr);

    bool load(const QString& path, QSharedPointer<TaskInfo> task) const;

public Q_SLOTS:
    void onPacketRead(kelnetqt::Packet packet) const;

protected:
    void parseDefinition(const QByteArray& definition) const;

private:
    kelnetqt::Wrapper* m_wrapper;
    KelnetEndpoint* m_endpoint;
};

} // namespace korv
