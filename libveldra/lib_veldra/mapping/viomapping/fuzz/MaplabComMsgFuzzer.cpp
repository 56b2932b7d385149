// libFuzzer target: outside bytes as one text message of the mapping back end.
//
// Every call must end in exactly one signal of the reader, and the answer must
// say whether it was a command's (true) or an error (false). A message that is
// accepted must be accepted again, with the same signal, when read a second time.

#include <viomapping/MaplabComMsg.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome
{
    int emitted = 0;
    bool error = false;
    int last = -1;
};

Outcome outcome;

bool read(const korv::MaplabComMsg& msg, const QString& text)
{
    outcome = Outcome();
    return msg.parseIncomingMessage(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;

    using korv::MaplabComMsg;
    static MaplabComMsg msg(true);
    static const bool wired = [] {
        auto error = [](int which) {
            return [which] { ++outcome.emitted; outcome.error = true; outcome.last = which; };
        };
        auto command = [](int which) {
            return [which] { ++outcome.emitted; outcome.last = which; };
        };
        QObject::connect(&msg, &MaplabComMsg::parsingError, error(0));
        QObject::connect(&msg, &MaplabComMsg::versionError, error(1));
        QObject::connect(&msg, &MaplabComMsg::processingError, command(2));
        QObject::connect(&msg, &MaplabComMsg::versionReceived, command(3));
        QObject::connect(&msg, &MaplabComMsg::startedTracking, command(4));
        QObject::connect(&msg, &MaplabComMsg::trackingFailure, command(5));
        QObject::connect(&msg, &MaplabComMsg::trackingComplete, command(6));
        QObject::connect(&msg, &MaplabComMsg::startedOpti, command(7));
        QObject::connect(&msg, &MaplabComMsg::optiUpdate, command(8));
        QObject::connect(&msg, &MaplabComMsg::singleFlightMappingResults, command(9));
        return true;
    }();
    (void)wired;

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool accepted = read(msg, text);
    if (outcome.emitted != 1 || accepted == outcome.error)
        std::abort();
    if (accepted) {
        const int first = outcome.last;
        if (!read(msg, text) || outcome.emitted != 1 || outcome.last != first)
            std::abort();
    }
    return 0;
}
