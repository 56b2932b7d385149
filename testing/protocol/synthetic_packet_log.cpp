// synthetic_packet_log: writes the synthetic packet log of the whole protocol
// and the records it sent (see README.md beside this file).

#include <syntheticlog/SyntheticLog.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Exit codes tell the failures apart: 1 for a command line that cannot be used, 2 for a log or
// records file that could not be written, 0 when both are in place.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a packet log carrying every message family, and beside it the records it sent."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("log"), QStringLiteral("The packet log to write (.kvn)."));
    const QCommandLineOption records(QStringLiteral("records"),
                                     QStringLiteral("Where the records go (default: <log>.records.jsonl)."),
                                     QStringLiteral("path"));
    const QCommandLineOption duration(QStringLiteral("duration-ms"),
                                      QStringLiteral("Length of the timed mix in milliseconds (default 2000)."),
                                      QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the record contents (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    parser.addOptions({records, duration, seed});
    // process() ends the program itself on --help and on unknown options, so the code below does
    // not have to handle them.
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "Give exactly one log path (see --help).\n");
        return 1;
    }
    bool durationOk = false;
    bool seedOk = false;
    syntheticlog::Options options;
    // toInt() gives 0 for text that is not a number, so the flags are needed to tell "abc" from a
    // real 0.
    options.durationMs = parser.value(duration).toInt(&durationOk);
    options.seed = parser.value(seed).toUInt(&seedOk);
    // A duration of 0 is accepted: the log then holds one message of each kind and no timed mix.
    if (!durationOk || options.durationMs < 0 || !seedOk) {
        std::fprintf(stderr, "--duration-ms takes a number of milliseconds (0 or more), --seed a number.\n");
        return 1;
    }

    const QString log = parser.positionalArguments().constFirst();
    // The suffix goes after the whole log name: flight.kvn gives flight.kvn.records.jsonl.
    const QString recordsPath = parser.isSet(records) ? parser.value(records) : log + QStringLiteral(".records.jsonl");
    QString error;
    const QList<syntheticlog::SentMessage> sent = syntheticlog::writeLog(log, options, &error);
    // An empty list means the log failed, and || then skips the records. When the records fail,
    // the log already written stays.
    if (sent.isEmpty() || !syntheticlog::writeRecords(recordsPath, sent, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    std::printf("%lld messages written to %s, records in %s\n", static_cast<long long>(sent.size()), qPrintable(log),
                qPrintable(recordsPath));
    return 0;
}
