#include "support/LogbookFlights.h"
#include "support/SqliteCli.h"

#include <core/FlightLogbookFilter.h>
#include <core/FlightLogbookUploadManager.h>

#include <cloudaccount/FlightLogbookUploader.h>
#include <logbook/FlightLogbookDatabase.h>

#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

using namespace korv;
using korv::coretest::logbookFlightJson;
using korv::logbooktest::SqliteCli;

namespace {

constexpr const char* keyId = "AKIAIOSFODNN7EXAMPLE";
constexpr const char* secret = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";

/// Runs Python on a script with arguments; its standard output, or a failure.
QString runPython(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(PYTHON3_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForStarted(30000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// ---------------------------------------------------------------- roundValue

struct RoundCase
{
    double value;
    int power;
    double expected;
};

TEST(FlightLogbookFilter, RoundValueGoesHalfAwayFromZero)
{
    const RoundCase cases[] = {
        {46.25, 1, 46.3},     {-46.25, 1, -46.3},  {1249.9, -2, 1200}, {1250, -2, 1300},
        {-1250, -2, -1300},   {-1249.9, -2, -1200}, {46.24, 1, 46.2},  {0.04, 1, 0},
        {-0.04, 1, 0},        {12.5, 0, 13},        {-12.5, 0, -13},   {0, 1, 0},
        {49.9, -2, 0},        {-49.9, -2, 0},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " power " << c.power);
        EXPECT_DOUBLE_EQ(FlightLogbookFilter::roundValue(c.value, c.power), c.expected);
    }
}

TEST(FlightLogbookFilter, RoundValueSaturatesBeyondThe32BitRange)
{
    const double top = std::numeric_limits<qint32>::max();
    const double bottom = std::numeric_limits<qint32>::min();
    EXPECT_DOUBLE_EQ(FlightLogbookFilter::roundValue(1e300, 1), top / 10);
    EXPECT_DOUBLE_EQ(FlightLogbookFilter::roundValue(-1e300, 1), bottom / 10);
    EXPECT_DOUBLE_EQ(FlightLogbookFilter::roundValue(std::numeric_limits<double>::infinity(), -2), top * 100);
    EXPECT_DOUBLE_EQ(FlightLogbookFilter::roundValue(std::nan(""), 1), 0);
}

TEST(FlightLogbookFilter, RoundValueAgreesWithPythonsDecimalHalfUp)
{
    // Values exact in binary, so Python's Decimal sees the same number.
    const RoundCase cases[] = {
        {46.25, 1, 0},  {-46.25, 1, 0}, {0.75, 1, 0},  {-0.75, 1, 0},  {7.125, 2, 0},   {-7.125, 2, 0},
        {12.5, 0, 0},   {-12.5, 0, 0},  {1250, -2, 0}, {-1250, -2, 0}, {1150, -2, 0},   {-3450, -2, 0},
        {1249.5, -2, 0}, {0, 1, 0},     {50, -2, 0},   {-50, -2, 0},   {123456.5, 0, 0}, {-0.25, 1, 0},
    };
    QByteArray input;
    for (const RoundCase& c : cases)
        input += QByteArray::number(c.value, 'g', 17) + ' ' + QByteArray::number(c.power) + '\n';
    const QString program = QStringLiteral(
        "import sys\n"
        "from decimal import Decimal, ROUND_HALF_UP\n"
        "for line in sys.stdin:\n"
        "    value, power = line.split()\n"
        "    quantum = Decimal(1).scaleb(-int(power))\n"
        "    print(repr(float(Decimal(float(value)).quantize(quantum, rounding=ROUND_HALF_UP))))\n");
    const QStringList answers = runPython({QStringLiteral("-c"), program}, input).split(QLatin1Char('\n'));
    ASSERT_EQ(answers.size(), int(std::size(cases)));
    for (int i = 0; i < answers.size(); ++i) {
        const RoundCase& c = cases[i];
        SCOPED_TRACE(::testing::Message() << c.value << " power " << c.power);
        EXPECT_EQ(FlightLogbookFilter::roundValue(c.value, c.power), answers.at(i).toDouble());
    }
}

// -------------------------------------------------------------- filterFlight

TEST(FlightLogbookFilter, AFlightWithoutLocationGetsNone)
{
    const QJsonObject filtered =
        QJsonDocument::fromJson(FlightLogbookFilter::filterFlight(logbookFlightJson("d1", false)).toUtf8()).object();
    const QJsonObject descriptor = filtered.value("descriptor").toObject();
    EXPECT_EQ(descriptor.value("uid").toString(), "d1");
    EXPECT_FALSE(descriptor.contains("location"));
    EXPECT_EQ(descriptor.value("flight_name").toString(), "");
    EXPECT_FALSE(filtered.value("stats").toObject().contains("radiation"));
}

TEST(FlightLogbookFilter, TextsThatDoNotParseGiveAnEmptyText)
{
    for (const char* text : {"", " ", "{", "not json", "{\"descriptor\":", "{\"descriptor\":{\"location\":{\"latitude\":4",
                             "[1,", "{\"a\":1}}", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(FlightLogbookFilter::filterFlight(QString::fromUtf8(text)).isEmpty());
    }
}

TEST(FlightLogbookFilter, EveryTruncationIsRefusedOrRead)
{
    // Every prefix of a flight: those that do not parse give an empty text,
    // the others a flight data text (no crash, no sanitizer report).
    const QString flight = logbookFlightJson(QStringLiteral("truncated"));
    for (int length = 0; length <= flight.size(); ++length) {
        const QString prefix = flight.left(length);
        const bool parses = !QJsonDocument::fromJson(prefix.toUtf8()).isNull();
        const QString filtered = FlightLogbookFilter::filterFlight(prefix);
        ASSERT_EQ(filtered.isEmpty(), !parses) << length;
    }
}

TEST(FlightLogbookFilter, OutlandishValuesAreWrittenBack)
{
    // Numbers far outside a location's range, wrong types and a document
    // that is not an object: read as the flight data reads them.
    const char* texts[] = {
        R"({"descriptor":{"location":{"latitude":1e300,"longitude":-1e300,"altitude":1e39}}})",
        R"({"descriptor":{"location":{"latitude":"north","longitude":null,"altitude":[1]}},"stats":7})",
        R"({"descriptor":[],"alerts":{"x":1},"version":-4})",
        "[1,2,3]",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const QString filtered = FlightLogbookFilter::filterFlight(QString::fromUtf8(text));
        const QJsonDocument document = QJsonDocument::fromJson(filtered.toUtf8());
        ASSERT_TRUE(document.isObject()) << filtered.toStdString();
        EXPECT_TRUE(document.object().contains("descriptor"));
    }
}

// --------------------------------------------------------------- the upload

/// The real uploader, counting the uploads under way.
class CountingUploader : public IFlightLogbookUploader
{
public:
    CountingUploader()
        : m_uploader(QStringLiteral("9.8.7"))
    {
        connect(&m_uploader, &IFlightLogbookUploader::flightUploaded, this, [this](const QString& uid, bool success) {
            --inFlight;
            emit flightUploaded(uid, success);
        });
    }

    void uploadFlight(QString uid, const QString& flightJson) override
    {
        ++calls;
        maxInFlight = std::max(maxInFlight, ++inFlight);
        m_uploader.uploadFlight(uid, flightJson);
    }

    int calls = 0;
    int inFlight = 0;
    int maxInFlight = 0;

private:
    FlightLogbookUploader m_uploader;
};

class FlightLogbookUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        ASSERT_TRUE(m_dir.isValid());
        qunsetenv("KorvaneLogbookDatabase");
        ASSERT_TRUE(m_peer.start()) << qPrintable(m_peer.errorString());
        QSettings settings;
        settings.setValue("cloud/sqs/prod/keyId", keyId);
        settings.setValue("cloud/sqs/prod/secret", secret);
        settings.setValue("cloud/sqs/prod/flightQueueUrl", queueUrl());
    }

    QString queueUrl() const { return m_peer.url("/123456789012/logbook").toString(); }

    void addFlight(const QString& uid, const QString& json)
    {
        IFlightLogbookDatabase::Flight flight;
        flight.uid = uid;
        flight.version = 1;
        flight.flightData = json;
        ASSERT_TRUE(m_database.addFlight(flight));
    }

    /// "uid:uploaded" per stored flight, read with the sqlite3 tool.
    QStringList uploadFlags() const
    {
        const SqliteCli::Result result =
            SqliteCli::run(m_file, QStringLiteral("SELECT uid || ':' || uploaded FROM flight ORDER BY uid;"));
        EXPECT_TRUE(result.ok()) << result.err.toStdString();
        return result.out.split(QLatin1Char('\n'));
    }

    bool waitForAnswers(int count)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_answers.size() < count && clock.elapsed() < 20000)
            QTest::qWait(20);
        // Let queued answers reach the manager.
        QCoreApplication::processEvents();
        return m_answers.size() >= count;
    }

    korv::testing::TemporarySettings m_settings{QStringLiteral("core_logbookupload_tests")};
    QTemporaryDir m_dir;
    QString m_file = m_dir.filePath(QStringLiteral("db/logbook.sqlite"));
    FlightLogbookDatabase m_database{m_file};
    korv::testing::PythonPeer m_peer{korv::testing::PythonPeer::peersDirectory() + QStringLiteral("/sqs_stub.py"),
                                     {"--key-id", keyId, "--secret", secret, "--fail-containing", "refused"}};
    CountingUploader m_uploader;
    QSignalSpy m_answers{&m_uploader, &IFlightLogbookUploader::flightUploaded};
    FlightLogbookUploadManager m_manager{&m_database, &m_uploader};
};

TEST_F(FlightLogbookUploadTest, FiveFlightsThreeAtOnceOnlySuccessesMarked)
{
    for (const char* uid : {"f1", "f2", "f3", "f4", "f5"})
        addFlight(uid, logbookFlightJson(QString("%1-%2").arg(uid, uid[1] % 2 ? "ok" : "refused")));
    m_manager.setFilter(&FlightLogbookFilter::filterFlight);

    m_manager.uploadFlights();
    EXPECT_EQ(m_uploader.inFlight, 3);
    EXPECT_FALSE(m_manager.isFinished());
    ASSERT_TRUE(waitForAnswers(5));
    EXPECT_EQ(m_uploader.calls, 5);
    EXPECT_EQ(m_uploader.maxInFlight, FlightLogbookUploadManager::MaxParallelUploads);
    EXPECT_TRUE(m_manager.isFinished());

    EXPECT_EQ(uploadFlags(), QStringList({"f1:1", "f2:0", "f3:1", "f4:0", "f5:1"}));
    const QList<QJsonObject> records = m_peer.records();
    ASSERT_EQ(records.size(), 5);
    for (const QJsonObject& record : records) {
        EXPECT_TRUE(record.value("signatureOk").toBool());
        EXPECT_EQ(record.value("queueUrl").toString(), queueUrl());
    }

    // A later run sends again only what was refused.
    m_peer.clearRecords();
    m_manager.uploadFlights();
    ASSERT_TRUE(waitForAnswers(7));
    EXPECT_EQ(m_uploader.calls, 7);
    EXPECT_EQ(uploadFlags(), QStringList({"f1:1", "f2:0", "f3:1", "f4:0", "f5:1"}));
}

TEST_F(FlightLogbookUploadTest, TheFilteredFlightLeavesWithoutNamesOrRadiation)
{
    const QString original = logbookFlightJson(QStringLiteral("d-filtered"));
    addFlight("f1", original);
    m_manager.setFilter(&FlightLogbookFilter::filterFlight);
    m_manager.uploadFlights();
    ASSERT_TRUE(waitForAnswers(1));
    const QList<QJsonObject> records = m_peer.records();
    ASSERT_EQ(records.size(), 1);

    QFile before(m_dir.filePath("original.json"));
    QFile after(m_dir.filePath("filtered.json"));
    ASSERT_TRUE(before.open(QIODevice::WriteOnly) && after.open(QIODevice::WriteOnly));
    before.write(original.toUtf8());
    after.write(records.at(0).value("body").toString().toUtf8());
    before.close();
    after.close();
    EXPECT_EQ(runPython({QStringLiteral(CORE_TESTS_DIR "/check_filtered_flight.py"), before.fileName(),
                         after.fileName()}),
              "ok");
    EXPECT_EQ(uploadFlags(), QStringList({"f1:1"}));
}

TEST_F(FlightLogbookUploadTest, AFlightThatDoesNotParseIsNotSentAndTheNextStarts)
{
    addFlight("a", "{\"descriptor\":{\"uid\":\"trunc");
    addFlight("b", "not json at all");
    addFlight("c", logbookFlightJson(QStringLiteral("c-ok")));
    addFlight("d", "");
    m_manager.setFilter(&FlightLogbookFilter::filterFlight);
    m_manager.uploadFlights();
    EXPECT_TRUE(m_manager.isFinished());
    ASSERT_TRUE(waitForAnswers(1));
    EXPECT_EQ(m_uploader.calls, 1);
    EXPECT_EQ(uploadFlags(), QStringList({"a:0", "b:0", "c:1", "d:0"}));
    EXPECT_EQ(m_peer.records().size(), 1);
}

TEST_F(FlightLogbookUploadTest, WithoutFilterTheStoredTextGoesUnchanged)
{
    const QString text = logbookFlightJson(QStringLiteral("raw"));
    addFlight("f1", text);
    m_manager.uploadFlights();
    ASSERT_TRUE(waitForAnswers(1));
    const QList<QJsonObject> records = m_peer.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.at(0).value("body").toString(), text);
    EXPECT_EQ(uploadFlags(), QStringList({"f1:1"}));
}

TEST_F(FlightLogbookUploadTest, NothingToUploadFinishesAtOnce)
{
    addFlight("done", "{}");
    ASSERT_TRUE(m_database.setFlightUploaded("done"));
    m_manager.uploadFlights();
    EXPECT_TRUE(m_manager.isFinished());
    EXPECT_EQ(m_uploader.calls, 0);
    QTest::qWait(50);
    EXPECT_TRUE(m_peer.records(0).isEmpty());
}

} // namespace
