/*
 * Tells the two kinds of flight log apart by their first bytes. The container signature is
 * compared first, as that takes a few bytes; a file opening with a frame's start byte is then run
 * through a real framer until its first frame proves whole or damaged. Reading stops there, or at
 * the size one escaped frame can reach.
 */
#include "FlightLogFormat.h"

#include <coretools/RegularFile.h>
#include <kelnetqt/Wrapper.h>
#include <logreader/LogDecoder.h>

#include <QFile>

#include <cstring>

namespace korv {

namespace {

constexpr qint64 HeadChunk = 64 * 1024;
// An escaped frame takes at most twice its bytes, plus its start and stop.
constexpr qint64 FirstFrameLimit = 2 * qint64(kelnetqt::Wrapper::MaxFrameBytes) + 2;

// Feeds the framer until the first frame has been judged.
bool firstFrameDecodes(QFile& file)
{
    // The first verdict stands: one chunk may hold many frames, and the later ones must not change
    // it.
    enum class Verdict { Open, Packet, Damaged } verdict = Verdict::Open;
    kelnetqt::Wrapper wrapper;
    QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived, &wrapper, [&](kelnetqt::Packet&) {
        if (verdict == Verdict::Open)
            verdict = Verdict::Packet;
    });
    const auto damaged = [&] {
        if (verdict == Verdict::Open)
            verdict = Verdict::Damaged;
    };
    QObject::connect(&wrapper, &kelnetqt::Wrapper::corruptedPacketReceived, &wrapper, damaged);
    QObject::connect(&wrapper, &kelnetqt::Wrapper::lonelyBytesReceived, &wrapper, damaged);

    qint64 fed = 0;
    while (verdict == Verdict::Open && fed < FirstFrameLimit) {
        const QByteArray chunk = file.read(qMin(HeadChunk, FirstFrameLimit - fed));
        // A file that ends inside its first frame leaves the verdict open, which counts as not
        // decoded.
        if (chunk.isEmpty())
            break;
        fed += chunk.size();
        wrapper.bytesReceived(chunk);
    }
    return verdict == Verdict::Packet;
}

} // namespace

FlightLogFormat detectFlightLogFormat(const QString& path, QString* error)
{
    QFile file;
    if (path.isEmpty() || !RegularFile::open(file, path, MaxFlightLogSize, error))
        return FlightLogFormat::Unknown;

    // Peeking leaves the position at 0, so firstFrameDecodes still gets the start byte.
    const QByteArray head = file.peek(sizeof LogDecoder::Magic);
    if (head.size() == qsizetype(sizeof LogDecoder::Magic)
        && std::memcmp(head.constData(), LogDecoder::Magic, sizeof LogDecoder::Magic) == 0)
        return FlightLogFormat::Tarvo2Log;
    if (!head.isEmpty() && quint8(head.at(0)) == kelnetqt::Wrapper::StartByte && firstFrameDecodes(file))
        return FlightLogFormat::PacketLog;
    return FlightLogFormat::Unknown;
}

} // namespace korv
