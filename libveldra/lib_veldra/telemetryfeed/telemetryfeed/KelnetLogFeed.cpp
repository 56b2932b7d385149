/*
 * Replays a recorded packet log into the robot through the same slots that serve a live drone.
 * load pushes the file chunk by chunk into the wrapper, whose packetReceived signal leads to
 * onPacketRead; that method applies recorded family definitions and passes the packet to the
 * endpoint's dispatcher, whose families feed the base class. Definitions must take effect before
 * the packets that depend on them, so the order of the file has to be kept.
 */
#include "KelnetLogFeed.h"

#include "FeedLogging_p.h"
#include "FlightLogFormat.h"

#include <connection/KelnetEndpoint.h>
#include <coretools/RegularFile.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/Wrapper.h>
#include <thermalwire/ThermalFamily.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace korv {

namespace {

// Messages with this identifier carry a family definition as JSON instead of drone data.
const kelnetqt::Identifier DefinitionIdentifier(0xFF, 0xFF);

} // namespace

KelnetLogFeed::KelnetLogFeed(Robot* robot, KelnetEndpoint* endpoint, QObject* parent)
    : KelnetFeed(robot, endpoint, parent),
      m_wrapper(new kelnetqt::Wrapper(this)),
      m_endpoint(endpoint)
{
    connect(m_wrapper, &kelnetqt::Wrapper::packetReceived, this, &KelnetLogFeed::onPacketRead);
    // A log's thermal frames are most of its bytes, and nothing reads them
    // from the robot (an opened flight shows the thermal video of its own
    // files; the mapping reads the inertial samples and frame times): they
    // are not kept.
    disconnect(endpoint->thermal(), &thm::ThermalFamily::thermalFrame160x120Received, this, nullptr);
}

bool KelnetLogFeed::load(const QString& path, QSharedPointer<TaskInfo> task) const
{
    // A caller without a task gets a private one, so the code below needs no null checks.
    if (!task)
        task = QSharedPointer<TaskInfo>::create();
    task->setInfo(tr("Loading log file..."), QString(), QStringLiteral("load_log"), false);

    QFile file;
    QString error;
    if (!RegularFile::open(file, path, MaxFlightLogSize, &error)) {
        task->setFailed(tr("Could not open log file: %1").arg(error));
        return false;
    }
    const quint64 total = quint64(file.size());
    quint64 done = 0;
    QByteArray chunk;
    // A file of 20000 bytes is read as 8192, 8192 and 3616 bytes, with progress reported after
    // each.
    while (!file.atEnd()) {
        chunk = file.read(ChunkSize);
        // A read that yields nothing must end the loop, or it would repeat forever while atEnd
        // stays false.
        if (chunk.isEmpty())
            break;
        m_wrapper->bytesReceived(chunk);
        done += quint64(chunk.size());
        task->setProgress(done, total);
        if (task->isAbortRequested())
            return false;
    }
    task->setSucceeded(QString());
    return true;
}

void KelnetLogFeed::onPacketRead(kelnetqt::Packet packet) const
{
    // Definitions are applied first, so that the versions a packet carries are set before its
    // messages are dispatched. The packet is then dispatched whole, definitions included.
    for (const kelnetqt::Message& message : packet.messages()) {
        if (message.identifier() == DefinitionIdentifier)
            parseDefinition(message.content());
    }
    m_endpoint->dispatcher()->packetInput(packet);
}

void KelnetLogFeed::parseDefinition(const QByteArray& definition) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(definition, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcTelemetryKelnet) << "Failed to parse definition from log:" << error.errorString();
        return;
    }
    const QJsonObject object = document.object();
    const int family = object.value(QStringLiteral("id")).toInt();
    const int version = object.value(QStringLiteral("version")).toInt();
    kelnetqt::GlobalDispatcher* dispatcher = m_endpoint->dispatcher();
    const kelnetqt::FamilyDispatcher* ours = dispatcher->families().value(quint8(family & 0xFF));
    // ours is null for a family the dispatcher does not list; its version is then set without a
    // comparison. With ours at 5, recorded versions 4 and 5 are applied and 6 is refused.
    if (ours && version > int(ours->familyVersion())) {
        qCWarning(lcTelemetryKelnet) << "Recorded version" << version << "of family" << family
                                     << "is newer than ours" << ours->familyVersion() << "- not applied";
        return;
    }
    dispatcher->editFamiliesVersion().setVersion(family, version);
}

} // namespace korv
