/*
 * Turns the program's arguments into two folder paths and the options map meant for the flight
 * mapper. The options are registered on a parser that the caller owns, the arguments are parsed,
 * and the function returns at the first thing that settles the run: a parser error, help, version,
 * a missing input folder or a malformed time. The results are filled in as the checks pass, so all
 * of them are set only when the code is Run. Nothing is printed and the process is not ended here;
 * both are left to the caller, who acts on the returned code.
 */
#include <singlemapper/CommandLine.h>

#include <viomapping/IFlightMapper.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>

#include <limits>

namespace korv {

namespace {

// Removes every double quote, not just a surrounding pair, so a"b becomes ab. The text is taken by
// value, so the caller's string stays as it was.
QString withoutQuotes(QString text)
{
    return text.remove(QLatin1Char('"'));
}

// Reads a time option into the options map; false when it is given but is not
// a whole number of seconds that fits the mapping engine's 16 bits.
bool readSeconds(const QCommandLineParser& parser, const QCommandLineOption& option, const QString& key,
                 QVariantMap& options)
{
    const QString text = parser.isSet(option) ? parser.value(option) : QString();
    if (text.isEmpty()) {
        // A time that was not given is stored as an unsigned 0, while a typed "0" goes through the
        // conversion below and is stored as an int 0. The type is the only trace of the
        // difference.
        options.insert(key, QVariant(0u));
        return true;
    }
    bool ok = false;
    // With base 10 fixed, "0x10" is rejected instead of being read as 16. Signs like "-5",
    // fractions and numbers beyond 32 bits such as 4294967296 clear ok; 70000 converts well and is
    // stopped by the 65535 limit. On failure the map is left untouched.
    const uint seconds = text.toUInt(&ok, 10);
    if (!ok || seconds > std::numeric_limits<quint16>::max())
        return false;
    options.insert(key, int(seconds));
    return true;
}

} // namespace

QString SingleMapperCommandLine::helpAllOption()
{
    // Has to equal the name that addHelpOption() registers by itself, since parse() looks the
    // option up by this text.
    return QStringLiteral("help-all");
}

SingleMapperCommandLine::Code SingleMapperCommandLine::parse(QCommandLineParser& parser, const QStringList& arguments,
                                                             QString& inputFolder, QString& outputFolder,
                                                             QVariantMap& options, QString& error)
{
    parser.setApplicationDescription(
        QStringLiteral("Mapping of a single flight from a folder containg flight videos and logs."));
    // Registers "help-all" too but returns only the plain help option, which is why the check
    // further down asks for the other one by name.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption input({QStringLiteral("i"), QStringLiteral("vio-input")},
                                   QStringLiteral("VIO folder containg the videos and log file of the flight."),
                                   QStringLiteral("vio_input_folder"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("vio-output")},
                                    QStringLiteral("Folder that will contain the map and trajectory after mapping."),
                                    QStringLiteral("vio_output_folder"));
    // The last argument is the value's name, shown in the help as "<0>", not a default value. An
    // option left out therefore has no value at all.
    const QCommandLineOption start({QStringLiteral("s"), QStringLiteral("start-time")},
                                   QStringLiteral("When should the mapping start [s]."), QStringLiteral("0"));
    const QCommandLineOption end({QStringLiteral("e"), QStringLiteral("end-time")},
                                 QStringLiteral("When should the mapping stop [s]."), QStringLiteral("0"));
    const QCommandLineOption quality({QStringLiteral("q"), QStringLiteral("quality-level")},
                                     QStringLiteral("Quality level of the mapping engine (TODO)"), QStringLiteral("1"));
    const QCommandLineOption visu(QStringLiteral("visu"),
                                  QStringLiteral("Flag to enable vizualization durnig mpping (TODO)."));
    const QCommandLineOption noExport(
        QStringLiteral("no-export"),
        QStringLiteral("Don't export flight data to vio-output folder, use the existing one instead.\n"
                       "vio-output folder must contains the exported videos frames and imu.csv file."));
    // Has to come before parsing, because the parser reports an option it does not know as an
    // error.
    parser.addOptions({input, output, start, end, quality, visu, noExport});

    // Unlike process(), parse() neither prints nor exits; it returns false for an unknown option
    // or a missing value. As this is tested first, "--help --bogus" ends as an argument error and
    // not as help.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return ArgumentError;
    }
    // Help of any kind ("--help-all" too) comes before the arguments are checked.
    if (parser.isSet(help) || parser.isSet(helpAllOption()))
        return HelpRequested;
    // Tested after help, so help wins when both are given.
    if (parser.isSet(version))
        return VersionRequested;

    // A value made only of quotes names no folder either.
    inputFolder = parser.isSet(input) ? withoutQuotes(parser.value(input)) : QString();
    // Only the presence of a name is checked. Whether the folder exists shows later, when the
    // flight's files are looked up.
    if (inputFolder.isEmpty()) {
        error = QStringLiteral("[Input argument error] Missing vio-input folder argument.");
        return ArgumentError;
    }
    const QString outputValue = parser.isSet(output) ? withoutQuotes(parser.value(output)) : QString();
    // filePath() adds a slash only where one is needed: "flight" gives "flight/vio" and
    // "/data/flight/" gives "/data/flight/vio".
    outputFolder = outputValue.isEmpty() ? QDir(inputFolder).filePath(QStringLiteral("vio")) : outputValue;

    // The start is read first, so it is the one reported when both times are malformed.
    if (!readSeconds(parser, start, IFlightMapper::StartKey, options)) {
        error = QStringLiteral("[Input argument error] Wrong start-time argument. Seconds as integer expected.");
        return ArgumentError;
    }
    if (!readSeconds(parser, end, IFlightMapper::StopKey, options)) {
        error = QStringLiteral("[Input argument error] Wrong stop-time argument. Seconds as integer expected.");
        return ArgumentError;
    }
    // The sense is inverted: the option asks to keep the exported data, the key asks to replace
    // it. Without the option the value is true and the export is redone.
    options.insert(IFlightMapper::OverwriteExportKey, !parser.isSet(noExport));
    options.insert(QStringLiteral("visualization"), parser.isSet(visu));
    options.insert(QStringLiteral("quality"), 1);
    // No option supplies a flight id, so each run from the command line carries this same fixed
    // text.
    options.insert(IFlightMapper::FlightUuidKey, QStringLiteral("no_uuid_from_cmd_line"));
    return Run;
}

} // namespace korv
