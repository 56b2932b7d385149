// scripteddrone_udp --scenario <file> [--endpoint <id>] [--peer <id>]
//
// A scripted drone on UDP, for tests: one protocol stack (endpoint 2 by
// default, talking to endpoint 1) with the families of ScriptedDrone,
// answering from the scenario file. Binds 127.0.0.1 on a free port, prints
// "port <n>" as its first line, answers the first sender, and runs until it
// is killed or its standard input closes.

#include <scripteddrone/Scenario.h>
#include <scripteddrone/ScriptedDrone.h>
#include <scripteddrone/UdpPipe.h>

#include <TwoStacks.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A scripted drone on loopback UDP, for tests.");
    parser.addHelpOption();
    parser.addOption({"scenario", "The scenario file (JSON).", "file"});
    parser.addOption({"endpoint", "The drone's endpoint id.", "id", "2"});
    parser.addOption({"peer", "The application's endpoint id.", "id", "1"});
    parser.process(application);

    QString error;
    const auto scenario = dronetest::Scenario::load(parser.value("scenario"), &error);
    if (!scenario) {
        std::fprintf(stderr, "scripteddrone_udp: %s\n", qPrintable(error));
        return 2;
    }
    const quint8 endpoint = quint8(parser.value("endpoint").toUInt());
    kelnettest::Stack stack(endpoint, quint8(parser.value("peer").toUInt()));
    dronetest::ScriptedDrone drone(*scenario, &stack.dispatcher, endpoint, kelnettest::Stack::PlainHeaderId);
    dronetest::UdpPipe pipe(&stack.link);
    if (!pipe.bind()) {
        std::fprintf(stderr, "scripteddrone_udp: %s\n", qPrintable(pipe.errorString()));
        return 2;
    }
    std::printf("port %u\n", unsigned(pipe.port()));
    std::fflush(stdout);

    // End with the test that started us: when our standard input closes.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input, &application] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            application.quit();
        }
    });
    return application.exec();
}
