/*
 * Tests both directions of the JSON text exchanged with the mapping server. For incoming text,
 * each ReaderCase goes through parseIncomingMessage while a Recorder, connected beforehand, turns
 * the emitted signals into lines of text; the result must be one signal and the right return
 * value. For outgoing text, the commands are compared whole or parsed back. The remaining tests
 * cover the log lines of a verbose reader and the mapping between command names and enum values,
 * where client and server commands are kept apart.
 */
#include <viomapping/MaplabComMsg.h>

#include <veldratest/LogCapture.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace korv;

namespace {

// A map without a folder shows as "map=" with nothing after it, so the table can tell an absent
// folder from a wrong one.
QString mapText(const VioMapFiles& map)
{
    return QStringLiteral("{pc=%1 traj=%2 map=%3}").arg(map.pointCloudPath(), map.trajPath(), map.mapFolderPath());
}

// Every signal of the reader as one line of text, in emission order.
struct Recorder
{
    // The lambdas hold this object's address and the connections last as long as msg does. A
    // Recorder must therefore not be copied or moved, and must stay alive while msg can still
    // emit.
    explicit Recorder(MaplabComMsg& msg)
    {
        QObject::connect(&msg, &MaplabComMsg::parsingError, [this](const QString& m) {
            events.append(QStringLiteral("parsingError(%1)").arg(m));
        });
        QObject::connect(&msg, &MaplabComMsg::versionError, [this](const QVersionNumber& v, const QVersionNumber& c) {
            events.append(QStringLiteral("versionError(%1,%2)").arg(v.toString(), c.toString()));
        });
        QObject::connect(&msg, &MaplabComMsg::processingError, [this](int type, const QString& m) {
            events.append(QStringLiteral("processingError(%1,%2)").arg(type).arg(m));
        });
        QObject::connect(&msg, &MaplabComMsg::versionReceived,
                         [this](const QVersionNumber& p, const QVersionNumber& e, const QString& r) {
                             events.append(QStringLiteral("versionReceived(%1,%2,%3)").arg(p.toString(), e.toString(), r));
                         });
        QObject::connect(&msg, &MaplabComMsg::startedTracking, [this] { events.append(QStringLiteral("startedTracking")); });
        // The time is printed in seconds, the unit of the "time" member in the table's messages:
        // 12.25 comes back as 12.25.
        QObject::connect(&msg, &MaplabComMsg::trackingFailure, [this](ushort n, const Time& t) {
            events.append(QStringLiteral("trackingFailure(%1,%2)").arg(n).arg(t.value(sec)));
        });
        // The maps are joined into one event, so their order and number are compared along with
        // the signal itself.
        QObject::connect(&msg, &MaplabComMsg::trackingComplete, [this](ushort n, const QList<VioMapFiles>& maps) {
            QStringList texts;
            for (const VioMapFiles& m : maps)
                texts.append(mapText(m));
            events.append(QStringLiteral("trackingComplete(%1,[%2])").arg(n).arg(texts.join(QLatin1Char(','))));
        });
        QObject::connect(&msg, &MaplabComMsg::startedOpti, [this] { events.append(QStringLiteral("startedOpti")); });
        QObject::connect(&msg, &MaplabComMsg::optiUpdate, [this](const VioMapFiles& m) {
            events.append(QStringLiteral("optiUpdate(%1)").arg(mapText(m)));
        });
        QObject::connect(&msg, &MaplabComMsg::singleFlightMappingResults, [this](double q, const VioMapFiles& m) {
            events.append(QStringLiteral("singleFlightMappingResults(%1,%2)").arg(q).arg(mapText(m)));
        });
    }
    // One line for each signal, in the order of emission; an empty list means that nothing was
    // emitted.
    QStringList events;
};

// The args text goes in without quotes, so a case can pass an object, an array or anything else as
// raw JSON. The default version is the one the reader accepts; other versions are given only to
// provoke a mismatch or to try a suffix.
QString server(const QString& cmd, const QString& args, const QString& version = QStringLiteral("1.0.0"))
{
    return QStringLiteral("{\"version\":\"%1\",\"cmd\":\"%2\",\"args\":%3}").arg(version, cmd, args);
}

// One incoming message and its outcome. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores. The event is the full text the Recorder
// makes, including the closing parenthesis, also where the message is refused.
struct ReaderCase
{
    const char* name;
    QString text;
    bool accepted;
    QString event;
};

// The reader repeats the refused text in its message, so each case appends that text and the
// parenthesis that closes the event.
const QString unknownPrefix = QStringLiteral("parsingError(MapComMsg received unknown message from server: ");

// The rows show the order of the checks. Text that isn't JSON counts as a null message; JSON
// without a version string or a command counts as unknown. The version comes next, ahead of the
// command, so 2.0.0 with "Nonsense" reports the version. Then come the command name, which is
// case-sensitive and must be a server command, and last the arguments. A new check in the reader
// must keep this order, or another signal will win.
std::vector<ReaderCase> readerCases()
{
    // A map needs both of these members, and an empty "traj" is refused like a missing one. The
    // "map" folder is optional and comes through as an empty string.
    const QString traj = QStringLiteral("\"traj\":\"t.csv\"");
    const QString pc = QStringLiteral("\"pc\":\"p.ply\"");
    return {
        {"NotJson", QStringLiteral("hello"), false,
         QStringLiteral("parsingError(MapComMsg received null message from server.)")},
        {"EmptyText", QString(), false, QStringLiteral("parsingError(MapComMsg received null message from server.)")},
        {"Array", QStringLiteral("[1,2]"), false, unknownPrefix + QStringLiteral("[1,2])")},
        {"NoVersion", QStringLiteral("{\"cmd\":\"StartedOpti\"}"), false,
         unknownPrefix + QStringLiteral("{\"cmd\":\"StartedOpti\"})")},
        {"NumericVersion", QStringLiteral("{\"version\":1,\"cmd\":\"StartedOpti\"}"), false,
         unknownPrefix + QStringLiteral("{\"version\":1,\"cmd\":\"StartedOpti\"})")},
        {"EmptyCmd", server(QString(), QStringLiteral("{}")), false,
         unknownPrefix + server(QString(), QStringLiteral("{}")) + QLatin1Char(')')},
        {"Version1_0", server(QStringLiteral("StartedTracking"), QStringLiteral("{}"), QStringLiteral("1.0")), false,
         QStringLiteral("versionError(1.0,1.0.0)")},
        {"Version1_0_0_0", server(QStringLiteral("StartedTracking"), QStringLiteral("{}"), QStringLiteral("1.0.0.0")),
         false, QStringLiteral("versionError(1.0.0.0,1.0.0)")},
        {"VersionErrorWinsOverBadCommand", server(QStringLiteral("Nonsense"), QStringLiteral("{}"), QStringLiteral("2.0.0")),
         false, QStringLiteral("versionError(2.0.0,1.0.0)")},
        {"VersionSuffixIgnored", server(QStringLiteral("StartedTracking"), QStringLiteral("{}"), QStringLiteral("1.0.0-rc1")),
         true, QStringLiteral("startedTracking")},
        {"LowerCaseCommand", server(QStringLiteral("startedTracking"), QStringLiteral("{}")), false,
         QStringLiteral("parsingError(MapComMsg received unknown command type from server: startedTracking)")},
        {"ClientCommandFromServer", server(QStringLiteral("GetVersions"), QStringLiteral("{}")), false,
         QStringLiteral("parsingError(MapComMsg received unknown command type from server: GetVersions)")},
        {"SendVersions",
         server(QStringLiteral("SendVersions"),
                QStringLiteral("{\"mapcom_version\":\"1.0.0\",\"engine_version\":\"2.3\",\"backend_runtime\":\"wsl\"}")),
         true, QStringLiteral("versionReceived(1.0.0,2.3,wsl)")},
        {"SendVersionsEmptyRuntime",
         server(QStringLiteral("SendVersions"),
                QStringLiteral("{\"mapcom_version\":\"1.0.0\",\"engine_version\":\"2.3\",\"backend_runtime\":\"\"}")),
         false, QStringLiteral("parsingError(Missing arguments for SendVersions message.)")},
        {"StartedTrackingArgsNotObject", server(QStringLiteral("StartedTracking"), QStringLiteral("[1]")), true,
         QStringLiteral("startedTracking")},
        {"StartedTrackingNoArgs", QStringLiteral("{\"version\":\"1.0.0\",\"cmd\":\"StartedOpti\"}"), true,
         QStringLiteral("startedOpti")},
        {"TrackingFailure", server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":3,\"time\":12.25}")),
         true, QStringLiteral("trackingFailure(3,12.25)")},
        {"TrackingFailureTimeZero", server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":0,\"time\":0}")),
         true, QStringLiteral("trackingFailure(0,0)")},
        {"TrackingFailureNumberAsText",
         server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":\"3\",\"time\":1}")), false,
         QStringLiteral("parsingError(Wrong arguments for TrackingFailure message.)")},
        {"TrackingFailureNumberWithFraction",
         server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":2.5,\"time\":1}")), false,
         QStringLiteral("parsingError(Wrong arguments for TrackingFailure message.)")},
        {"TrackingFailureNumberBeyond32Bits",
         server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":4294967296,\"time\":1}")), false,
         QStringLiteral("parsingError(Wrong arguments for TrackingFailure message.)")},
        {"TrackingFailureNoTime", server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":1}")), false,
         QStringLiteral("parsingError(Wrong arguments for TrackingFailure message.)")},
        {"TrackingFailureNegativeTime",
         server(QStringLiteral("TrackingFailure"), QStringLiteral("{\"failure_no\":1,\"time\":-0.5}")), false,
         QStringLiteral("parsingError(Wrong arguments for TrackingFailure message.)")},
        {"TrackingCompleteOptionalMembersAbsent", server(QStringLiteral("TrackingComplete"), QStringLiteral("{}")), true,
         QStringLiteral("trackingComplete(0,[])")},
        {"TrackingCompleteCountWithFraction",
         server(QStringLiteral("TrackingComplete"), QStringLiteral("{\"tracking_map_no\":2.5}")), true,
         QStringLiteral("trackingComplete(0,[])")},
        {"TrackingCompleteNegativeCount",
         server(QStringLiteral("TrackingComplete"), QStringLiteral("{\"tracking_map_no\":-1}")), false,
         QStringLiteral("parsingError(Wrong failure argument for TrackingComplete message.)")},
        {"TrackingCompleteMaps",
         server(QStringLiteral("TrackingComplete"),
                QStringLiteral("{\"tracking_map_no\":2,\"tracking_sub_maps\":[{%1,%2,\"map\":\"m1\"},{\"traj\":\"b\",\"pc\":\"c\"}]}")
                    .arg(traj, pc)),
         true, QStringLiteral("trackingComplete(2,[{pc=p.ply traj=t.csv map=m1},{pc=c traj=b map=}])")},
        {"TrackingCompleteMapWithoutPc",
         server(QStringLiteral("TrackingComplete"),
                QStringLiteral("{\"tracking_sub_maps\":[{%1,%2},{%1}]}").arg(traj, pc)),
         false, QStringLiteral("parsingError(Wrong map data list for TrackingComplete message.)")},
        {"TrackingCompleteElementNotObject",
         server(QStringLiteral("TrackingComplete"), QStringLiteral("{\"tracking_sub_maps\":[\"x\"]}")), false,
         QStringLiteral("parsingError(Wrong map data list for TrackingComplete message.)")},
        {"OptiUpdateWithoutMapFolder", server(QStringLiteral("OptiUpdate"), QStringLiteral("{%1,%2}").arg(traj, pc)), true,
         QStringLiteral("optiUpdate({pc=p.ply traj=t.csv map=})")},
        {"OptiUpdateWithoutPc", server(QStringLiteral("OptiUpdate"), QStringLiteral("{%1,\"map\":\"m\"}").arg(traj)), false,
         QStringLiteral("parsingError(Wrong map data for OptiUpdate message.)")},
        {"OptiUpdateEmptyTraj", server(QStringLiteral("OptiUpdate"), QStringLiteral("{\"traj\":\"\",%1}").arg(pc)), false,
         QStringLiteral("parsingError(Wrong map data for OptiUpdate message.)")},
        {"ResultsQualityZero",
         server(QStringLiteral("SingleFlightMappingResults"),
                QStringLiteral("{\"quality\":0,\"final_map\":{%1,%2,\"map\":\"f\"}}").arg(traj, pc)),
         true, QStringLiteral("singleFlightMappingResults(0,{pc=p.ply traj=t.csv map=f})")},
        {"ResultsFinalMapEmpty",
         server(QStringLiteral("SingleFlightMappingResults"), QStringLiteral("{\"quality\":1,\"final_map\":{}}")), false,
         QStringLiteral("parsingError(Wrong arguments for SingleFlightMappingResults message.)")},
        {"ResultsNoQuality",
         server(QStringLiteral("SingleFlightMappingResults"), QStringLiteral("{\"final_map\":{%1,%2}}").arg(traj, pc)),
         false, QStringLiteral("parsingError(Wrong arguments for SingleFlightMappingResults message.)")},
        {"ResultsFinalMapWithoutTraj",
         server(QStringLiteral("SingleFlightMappingResults"), QStringLiteral("{\"quality\":1,\"final_map\":{%1}}").arg(pc)),
         false, QStringLiteral("parsingError(Wrong map data for SingleFlightMappingResults message.)")},
        {"ProcessingError",
         server(QStringLiteral("ProcessingError"), QStringLiteral("{\"type\":4,\"message\":\"diverged\"}")), true,
         QStringLiteral("processingError(4,diverged)")},
        {"ProcessingErrorWithoutMessage", server(QStringLiteral("ProcessingError"), QStringLiteral("{\"type\":0}")), true,
         QStringLiteral("processingError(0,)")},
        {"ProcessingErrorTypeWithFraction",
         server(QStringLiteral("ProcessingError"), QStringLiteral("{\"type\":1.5,\"message\":\"x\"}")), false,
         QStringLiteral("parsingError(Wrong error type for Error message.)")},
        {"ProcessingErrorNoType", server(QStringLiteral("ProcessingError"), QStringLiteral("{\"message\":\"x\"}")), false,
         QStringLiteral("parsingError(Wrong error type for Error message.)")},
    };
}

// The fixture needs no state of its own; it only hands each ReaderCase to the test body through
// GetParam.
class Reader : public ::testing::TestWithParam<ReaderCase>
{
};

} // namespace

TEST_P(Reader, EndsInExactlyOneSignal)
{
    const ReaderCase& c = GetParam();
    MaplabComMsg msg(false);
    // The recorder has to be connected before parsing, since signals emitted earlier would be lost
    // to it.
    const Recorder recorder(msg);
    EXPECT_EQ(msg.parseIncomingMessage(c.text), c.accepted);
    // Comparing the whole list catches a missing signal, a wrong one and a second one after the
    // first, such as an error followed by the normal event.
    EXPECT_EQ(recorder.events, QStringList{c.event});
}

// The last argument names each test after its case instead of its index, so a failure shows the
// row and rows can be moved without renaming tests.
INSTANTIATE_TEST_SUITE_P(MaplabComMsg, Reader, ::testing::ValuesIn(readerCases()),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(MaplabComMsg, VerboseReaderLogsItsFailuresInTheDockerCategory)
{
    // The capture has to exist before the readers run, as the test looks for their lines in it
    // afterwards.
    veldratest::LogCapture log;
    MaplabComMsg quiet(false);
    quiet.parseIncomingMessage(server(QStringLiteral("StartedOpti"), QStringLiteral("{}"), QStringLiteral("1.0")));
    // The quiet reader gets the same wrong version as the verbose one below, so the only
    // difference is the constructor flag. This check must come before the verbose reader logs,
    // because the capture is shared.
    EXPECT_TRUE(log.find(QtDebugMsg, QStringLiteral("MapComMsg")).isEmpty());

    MaplabComMsg verbose(true);
    verbose.parseIncomingMessage(server(QStringLiteral("StartedOpti"), QStringLiteral("{}"), QStringLiteral("1.0")));
    verbose.parseIncomingMessage(QStringLiteral("nope"));
    // Two failures give two lines, in the order of the calls: first the version mismatch, then the
    // text that isn't JSON.
    const auto lines = log.find(QtDebugMsg, QStringLiteral("MapComMsg"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text, QStringLiteral("MapComMsg client/server communication protocol mismatch."));
    EXPECT_EQ(lines[0].category, QStringLiteral("viomapping.docker"));
    EXPECT_EQ(lines[1].text, QStringLiteral("MapComMsg received null message from server."));
}

TEST(MaplabComMsg, WritersGiveCompactJsonWithSortedKeys)
{
    MaplabComMsg msg(false);
    // QJsonObject keeps its keys sorted, so args comes before cmd and version whatever the order
    // of insertion. That makes the comparison of whole strings stable, and also means that any
    // added or renamed key breaks it. A command without arguments still sends an empty object.
    EXPECT_EQ(MaplabComMsg::getServerVersionsMsg(), QStringLiteral("{\"args\":{},\"cmd\":\"GetVersions\",\"version\":\"1.0.0\"}"));
    EXPECT_EQ(msg.abortMappingMsg(), QStringLiteral("{\"args\":{},\"cmd\":\"AbortMapping\",\"version\":\"1.0.0\"}"));
    // The empty calibration path is sent as an empty string rather than left out. Of the two
    // numbers near the end, 3 is the limit on tracking failures and 2 the number of optimization
    // rounds; swapping them would compile but change the text. The start of 12.9 s is sent as 12.
    EXPECT_EQ(msg.singleFlightMappingMsg(QStringLiteral("f1"), QStringLiteral("/w/camera"), QStringLiteral("/w/camera0.csv"),
                                         QStringLiteral("/w/imu0.csv"), QString(), QStringLiteral("/w"),
                                         DroneSpecType::Tarvo3, Time(12.9, sec, true), Time(130, sec, true), 3, 2, true),
              QStringLiteral("{\"args\":{\"cam_file\":\"/w/camera0.csv\",\"cam_imu_calib_file\":\"\","
                             "\"camera_folder\":\"/w/camera\",\"do_calibration\":true,\"flight_uuid\":\"f1\","
                             "\"imu_file\":\"/w/imu0.csv\",\"max_tracking_failure\":3,\"optimization_round\":2,"
                             "\"robot_type\":3,\"start_time\":12,\"stop_time\":130,\"vio_folder\":\"/w\"},"
                             "\"cmd\":\"SingleFlightMapping\",\"version\":\"1.0.0\"}"));
}

TEST(MaplabComMsg, StartAndStopTravelInWholeSecondsTowardZero)
{
    struct Case
    {
        double seconds;
        int sent;
    };
    // Fractions are cut, not rounded, so 12.9 gives 12 and 0.999 gives 0. A negative time doesn't
    // stay negative: -4 is sent as 0.
    for (const Case& c : {Case{12.9, 12}, Case{-4, 0}, Case{0, 0}, Case{0.999, 0}, Case{7, 7}}) {
        MaplabComMsg msg(false);
        // Start and stop are the same moment, given once in seconds and once in milliseconds. Both
        // must arrive as the same whole number, so 12900 ms also gives 12; this shows that the
        // value is converted to seconds before it is cut.
        const QString text = msg.singleFlightMappingMsg(QString(), QString(), QString(), QString(), QString(), QString(),
                                                        DroneSpecType::Unknown, Time(c.seconds, sec, true),
                                                        Time(c.seconds * 1000, msec, true), 0, 0, false);
        const QJsonObject args = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("args")).toObject();
        // The default of -99 stands in when the member is missing or isn't a whole number, so
        // neither can pass for the expected 0.
        EXPECT_EQ(args.value(QStringLiteral("start_time")).toInt(-99), c.sent) << c.seconds;
        EXPECT_EQ(args.value(QStringLiteral("stop_time")).toInt(-99), c.sent) << c.seconds;
    }
}

TEST(MaplabComMsg, CommandNamesAreExactAndRoundTrip)
{
    for (auto cmd : {MaplabComMsg::GetVersions, MaplabComMsg::SingleFlightMapping, MaplabComMsg::AbortMapping})
        EXPECT_EQ(MaplabComMsg::clientCmd(MaplabComMsg::cmdToString(cmd)), cmd);
    // The loop relies on the server commands being numbered from 0 to 7 without holes. A command
    // added after 7 isn't covered until the bound is raised.
    for (int i = 0; i <= 7; ++i) {
        const auto cmd = static_cast<MaplabComMsg::ServerCmds>(i);
        EXPECT_EQ(MaplabComMsg::serverCmd(MaplabComMsg::cmdToString(cmd)), cmd);
    }
    // The round trip alone would also pass if both directions shared a misspelled name, so two
    // names are compared with literal text here.
    EXPECT_EQ(MaplabComMsg::cmdToString(MaplabComMsg::SingleFlightMappingResults), QStringLiteral("SingleFlightMappingResults"));
    EXPECT_EQ(MaplabComMsg::cmdToString(MaplabComMsg::AbortMapping), QStringLiteral("AbortMapping"));
    // An unknown name gives -1, which is no command, so callers must check for it before using the
    // value. The first letter's case matters.
    EXPECT_EQ(int(MaplabComMsg::serverCmd(QStringLiteral("sendVersions"))), -1);
    // Each direction has its own names: a client command isn't found among the server's, nor a
    // server command among the client's below.
    EXPECT_EQ(int(MaplabComMsg::serverCmd(QStringLiteral("GetVersions"))), -1);
    EXPECT_EQ(int(MaplabComMsg::clientCmd(QStringLiteral("SendVersions"))), -1);
    EXPECT_EQ(int(MaplabComMsg::clientCmd(QString())), -1);
}
