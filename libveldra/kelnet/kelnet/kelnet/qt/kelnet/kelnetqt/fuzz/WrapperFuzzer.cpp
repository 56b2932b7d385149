// libFuzzer target for the receiving side of the framer.
//
// Every input is fed twice: in one call, and in pieces whose sizes come from
// the input itself. Both runs must report the same events. Every packet that
// decodes must survive being framed again and decoded by a fresh framer.

#include <kelnetqt/Wrapper.h>

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace kelnetqt;

namespace {

struct Event
{
    int kind;
    QByteArray bytes;
    Packet packet;
};

std::vector<Event> run(const QByteArray& input, std::size_t pieceSeed)
{
    std::vector<Event> events;
    Wrapper wrapper;
    QObject::connect(&wrapper, &Wrapper::packetReceived, [&events](Packet& packet) {
        events.push_back({0, {}, packet});
    });
    QObject::connect(&wrapper, &Wrapper::corruptedPacketReceived,
        [&events](const Packet& packet, const QByteArray& bytes) { events.push_back({1, bytes, packet}); });
    QObject::connect(&wrapper, &Wrapper::lonelyBytesReceived,
        [&events](const QByteArray& bytes) { events.push_back({2, bytes, Packet()}); });

    if (pieceSeed == 0) {
        wrapper.bytesReceived(input);
    } else {
        qsizetype at = 0;
        std::size_t seed = pieceSeed;
        while (at < input.size()) {
            const qsizetype length = qsizetype(seed % 7) + 1;
            seed = seed * 1103515245u + 12345u;
            wrapper.bytesReceived(input.mid(at, length));
            at += length;
        }
    }
    wrapper.finish();
    return events;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void ignoreMessages(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QtMessageHandler previous = qInstallMessageHandler(ignoreMessages);
    Q_UNUSED(previous);

    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<Event> whole = run(input, 0);
    const std::vector<Event> pieces = run(input, size > 0 ? data[0] + 1u : 1u);

    check(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        check(whole[i].kind == pieces[i].kind);
        check(whole[i].bytes == pieces[i].bytes);
        check(whole[i].packet == pieces[i].packet);
    }

    for (const Event& event : whole) {
        if (event.kind != 0)
            continue;
        Wrapper sender;
        QByteArray frame;
        QObject::connect(&sender, &Wrapper::sendBytes, [&frame](const QByteArray& bytes) { frame = bytes; });
        sender.sendPacket(event.packet);
        const std::vector<Event> again = run(frame, 0);
        check(again.size() == 1 && again[0].kind == 0 && again[0].packet == event.packet);
        // The text forms must cope with whatever was decoded.
        (void)event.packet.header().toString();
        for (const Message& message : event.packet.messages())
            (void)message.toString();
    }
    return 0;
}
