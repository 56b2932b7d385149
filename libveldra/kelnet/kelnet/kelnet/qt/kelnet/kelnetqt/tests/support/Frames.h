/*
 * Runs bytes through a Wrapper in either direction, collecting its signals into plain values that
 * a test can compare. The lambdas are connected before anything is sent or received and run
 * directly inside those calls, so the results are filled by the time each function returns.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <kelnetqt/Packet.h>
#include <kelnetqt/Wrapper.h>

namespace kelnettest {

// The frames of packets, one after the other, as a link writes them.
inline QByteArray frameOf(const QList<kelnetqt::Packet>& packets)
{
    kelnetqt::Wrapper wrapper;
    QByteArray frames;
    QObject::connect(&wrapper, &kelnetqt::Wrapper::sendBytes, [&frames](const QByteArray& frame) { frames += frame; });
    for (const kelnetqt::Packet& packet : packets)
        wrapper.sendPacket(packet);
    return frames;
}

inline QByteArray frameOf(const kelnetqt::Packet& packet)
{
    return frameOf(QList<kelnetqt::Packet>{packet});
}

// What a framer makes of a whole stream.
struct Deframed
{
    QList<kelnetqt::Packet> packets;
    int corruptedFrames = 0;
    // Stray pieces are joined, so where one report ended and the next began is lost.
    QByteArray strayBytes;
};

inline Deframed deframe(const QByteArray& bytes)
{
    kelnetqt::Wrapper wrapper;
    Deframed result;
    QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived,
                     [&result](kelnetqt::Packet& packet) { result.packets.append(packet); });
    QObject::connect(&wrapper, &kelnetqt::Wrapper::corruptedPacketReceived,
                     [&result](const kelnetqt::Packet&, const QByteArray&) { ++result.corruptedFrames; });
    QObject::connect(&wrapper, &kelnetqt::Wrapper::lonelyBytesReceived,
                     [&result](const QByteArray& stray) { result.strayBytes += stray; });
    wrapper.bytesReceived(bytes);
    // Comes after the last bytes, so that whatever this call still emits is counted in the result.
    wrapper.finish();
    return result;
}

} // namespace kelnettest
