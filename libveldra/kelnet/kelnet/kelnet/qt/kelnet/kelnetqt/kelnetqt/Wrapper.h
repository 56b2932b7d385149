#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <kelnetqt/Checksum.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// Frames packets for a byte stream and turns a byte stream back into packets.
//
// A frame is: 0xAA, the header, the messages separated by raw 0xF0, the CRC-16
// of the unescaped header and messages (least significant byte first), 0x55.
// Every byte between start and stop that has a meaning of its own is escaped
// as 0xA5 followed by a stand-in byte. Bytes between frames are stray bytes.
//
// One framer serves both directions; receiving keeps its state between calls,
// so a frame may arrive in any number of pieces.
//
// A received packet's messages refer into its frame's buffer, which the next
// frame reuses once no message of the packet is kept. A packet kept after a
// much longer frame takes a block of its own size instead.
class KELNETQT_EXPORT Wrapper : public QObject
{
    Q_OBJECT

public:
    static constexpr quint8 StartByte = 0xAA;
    static constexpr quint8 StopByte = 0x55;
    static constexpr quint8 DelimiterByte = 0xF0;
    static constexpr quint8 StuffByte = 0xA5;
    static constexpr quint8 StuffStartByte = 0xAB;
    static constexpr quint8 StuffStopByte = 0xAC;
    static constexpr quint8 StuffDelimiterByte = 0xAD;
    static constexpr quint8 StuffStuffByte = 0xAF;

    static const QByteArray StuffStartArray;
    static const QByteArray StuffStopArray;
    static const QByteArray StuffDelimiterArray;
    static const QByteArray StuffStuffArray;

    // Stray bytes kept for the next report; later ones are dropped.
    static constexpr int MaxLonelyBytes = 4096;
    // Largest open frame (unescaped bytes plus separators). A frame that grows
    // past it is abandoned as stray bytes, so a stream that never sends a stop
    // byte cannot exhaust memory.
    static constexpr int MaxFrameBytes = 16 * 1024 * 1024;

    explicit Wrapper(QObject* parent = nullptr);

    // Reserves room in the frame buffer (a capacity hint only).
    void setBufferSize(int size);

public slots:
    void sendPacket(const kelnetqt::Packet& packet);
    void bytesReceived(const QByteArray& bytes);
    // End of the stream: reports an open frame or pending stray bytes.
    void finish();

signals:
    void sendBytes(const QByteArray& bytes);
    void packetReceived(kelnetqt::Packet& packet);
    void lonelyBytesReceived(const QByteArray& bytes);
    void corruptedPacketReceived(const kelnetqt::Packet& packet, const QByteArray& bytes);

protected:
    // Decodes the frame buffer after a stop byte.
    void packetCompleted();
    void saveLonelyByteForDebug(quint8 byte);
    // Appends the escaped form of bytes to output and adds bytes to checksum.
    static void bufferize(const QByteArray& bytes, QByteArray& output, Checksum& checksum);
    // Writes the escaped form of size bytes at out (room for twice as many)
    // and returns the end of what it wrote.
    static char* escape(const char* bytes, qsizetype size, char* out);

private:
    void openFrame();
    void abandonFrame(bool reopen);
    // Copies the run of plain bytes that starts at p into the frame and
    // returns the special byte that ends it, or end.
    const char* takeRun(const char* p, const char* end);
    void appendToFrame(const char* bytes, int count);
    void appendEscaped(quint8 byte);
    void appendSeparator();
    void saveLonelyBytes(const char* bytes, int count);
    void reportLonelyBytes();
    void decode(QByteArray& frame, const QList<int>& separators);

    bool m_inFrame = false;
    bool m_escape = false;
    QByteArray m_frame;
    QList<int> m_separators;
    QByteArray m_lonelyBytes;
};

} // namespace kelnetqt
