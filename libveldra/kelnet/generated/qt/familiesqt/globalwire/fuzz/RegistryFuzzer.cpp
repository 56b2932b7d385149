// libFuzzer target: outside bytes through a framer and a router into the
// family registry, the path of a live link or a recorded log. The first two
// bytes of an input, when it has more than two, set the version of one family
// in the registry's table (family id, version), so the version gates of every
// family are reached too. Any crash, over-read or undefined behaviour is a
// finding; warnings about bad messages are expected and dropped.

#include <globalwire/GlobalDispatcher.h>
#include <kelnetqt/Interface.h>
#include <kelnetqt/Packet.h>
#include <kelnetqt/Router.h>
#include <kelnetqt/Wrapper.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

constexpr quint8 FeedEndpoint = 5;
constexpr quint8 AppEndpoint = 1;

// Bytes in, packets out towards the router.
class Feed : public kelnetqt::Interface
{
public:
    Feed()
    {
        QObject::connect(&wrapper, &kelnetqt::Wrapper::packetReceived, this,
                         [this](kelnetqt::Packet& packet) { emit packetOutput(packet); });
    }
    void packetInput(const kelnetqt::Packet&) override {}
    kelnetqt::Wrapper wrapper;
};

struct Stack
{
    Stack()
    {
        router.addInterface(FeedEndpoint, &feed);
        router.addInterface(AppEndpoint, &registry);
        router.setDefaultInterface(&registry);
    }
    Feed feed;
    glob::GlobalDispatcher registry;
    kelnetqt::Router router;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;

    Stack stack;
    QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (input.size() > 2) {
        stack.registry.editFamiliesVersion().setVersion(quint8(input.at(0)), quint8(input.at(1)));
        input.remove(0, 2);
    }
    // In two pieces, so frames that span calls are covered.
    const qsizetype half = input.size() / 2;
    stack.feed.wrapper.bytesReceived(input.left(half));
    stack.feed.wrapper.bytesReceived(input.mid(half));
    stack.feed.wrapper.finish();
    return 0;
}
