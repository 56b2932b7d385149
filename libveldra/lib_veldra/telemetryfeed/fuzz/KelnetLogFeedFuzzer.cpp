// libFuzzer target: outside bytes as a recorded packet log, loaded by the
// packet-log feed into a robot through an endpoint of its own, as opening a
// flight does: chunks, the framer, the recorded definitions and every family
// the feed reads. Warnings about bad frames and messages are expected and
// dropped.

#include <connection/KelnetEndpoint.h>
#include <robot/Robot.h>
#include <telemetryfeed/KelnetLogFeed.h>

#include <QByteArray>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;

    QTemporaryFile file;
    if (!file.open() || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
        return 0;
    korv::Robot robot;
    korv::KelnetEndpoint endpoint;
    korv::KelnetLogFeed feed(&robot, &endpoint);
    return feed.load(file.fileName(), korv::TaskInfoPtr::create()) ? 0 : 1;
}
