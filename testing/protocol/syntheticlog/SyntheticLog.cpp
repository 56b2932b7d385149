/*
 * Builds a repeatable packet log by sending generated records through the real dispatcher, router
 * and logger, and keeps a list of what was sent. writeLog() drives a Writer: start() opens the
 * log, send() fills, encodes and emits one message at a given simulated time, and finish() closes
 * the log and checks the packet count. One random generator runs through the sends, so their order
 * decides the content as much as the seed does. writeRecords() then turns the returned list into
 * lines of JSON.
 */
#include "SyntheticLog.h"

#include <coretools/WholeFileWriter.h>

#include <camerawire/CameraFamily.h>
#include <globalwire/GlobalDispatcher.h>
#include <kelbaseqt/Serializable.h>
#include <kelnetqt/ExplicitLogger.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/HeaderGenerator.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/Router.h>
#include <logbookwire/LogbookFamily.h>
#include <mappingwire/MappingFamily.h>
#include <radiationwire/RadiationFamily.h>
#include <sensorswire/SensorsFamily.h>
#include <statewire/StateFamily.h>
#include <thermalwire/ThermalFamily.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>

#include <algorithm>
#include <random>

namespace syntheticlog {

namespace {

constexpr quint8 DroneEndpoint = 2;
constexpr quint8 LoggerEndpoint = 9;
// Simulated time between two messages of the first part: the third message is stamped 200.
constexpr quint64 CatalogueStepUs = 100;
constexpr int FillAttempts = 64;

// The payload type of a message: the first argument of its typed signal, or
// none for a message without payload.
QMetaType payloadType(const kelnetqt::FamilyDispatcher& family, const QString& messageName)
{
    // A message named PointCloudData is looked up as the signal pointCloudDataReceived.
    const QByteArray signalName = (messageName.left(1).toLower() + messageName.mid(1) + "Received").toLatin1();
    const QMetaObject* meta = family.metaObject();
    // Starting at methodOffset() leaves out the signals inherited from the base classes.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Three parameters mean that the record comes first. Another count, or no matching signal,
        // gives an invalid type, which send() takes as a message without payload.
        if (method.methodType() == QMetaMethod::Signal && method.name() == signalName)
            return method.parameterCount() == 3 ? method.parameterMetaType(0) : QMetaType();
    }
    return {};
}

// The cast is unchecked: the variant must hold a record type derived from Serializable. The
// pointer leads into the variant, so it must not outlive it.
kelnetqt::Serializable* serializable(QVariant& value)
{
    return static_cast<kelnetqt::Serializable*>(value.data());
}

// Drops log messages while it lives: candidates with enum values beyond
// their items are refused below, but their JSON form warns first.
class QuietLog
{
public:
    // The message handler belongs to the whole process, so messages from other threads are dropped
    // too until the destructor puts the previous one back.
    QuietLog()
        : m_previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}))
    {
    }
    ~QuietLog() { qInstallMessageHandler(m_previous); }
    // A copy would put the previous handler back a second time, perhaps over one installed since.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

private:
    QtMessageHandler m_previous;
};

// A record of `type` with pseudo-random content that reads back equal from
// its own binary form and from its JSON form: the default binary form with
// bytes replaced at random (fewer at each attempt) and random bytes after it,
// read into a fresh record. Falls back to the default record.
QVariant filledRecord(QMetaType type, const kelnetqt::SerializationVersion* versions, std::mt19937& random)
{
    const QuietLog quiet;
    QVariant defaults(type);
    const QByteArray start = serializable(defaults)->toBinary(versions);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int attempt = 0; attempt < FillAttempts; ++attempt) {
        // The integer division lowers the rate every four attempts: 90 % of the bytes for attempts
        // 0 to 3, 45 % for 4 to 7, 30 % for 8 to 11, and under 6 % for the last four.
        const double replace = 0.9 / (1 + attempt / 4);
        QByteArray bytes = start;
        for (char& value : bytes)
            if (chance(random) < replace)
                value = char(byte(random));
        // A replaced byte may make the record ask for more bytes than its default form holds, so
        // there is a random tail to read from.
        for (int i = 0; i < 512; ++i)
            bytes.append(char(byte(random)));
        QVariant candidate(type);
        // Random bytes need not form a valid record; a refused candidate costs one attempt.
        if (!serializable(candidate)->fromBinary(bytes, versions))
            continue;
        QVariant again(type);
        QVariant fromJson(type);
        // The candidate has to survive both forms, since readers compare the binary payload and
        // the JSON record with what was sent. equals() is false for a type without an equality
        // operator, so such a type ends with the default record.
        if (serializable(again)->fromBinary(serializable(candidate)->toBinary(versions), versions)
            && type.equals(candidate.constData(), again.constData())
            && serializable(fromJson)->fromJson(serializable(candidate)->toJson())
            && type.equals(candidate.constData(), fromJson.constData()))
            return candidate;
    }
    return defaults;
}

// Call start() once, then send() for each message, then finish(). The list of sent messages is
// both the result and the base of the count that finish() checks.
class Writer
{
public:
    Writer(quint32 seed)
        : m_random(seed)
    {
        m_router.addInterface(DroneEndpoint, &m_registry);
        m_router.addInterface(LoggerEndpoint, &m_logger);
        m_router.setDefaultInterface(&m_logger);
        // Fixed starting values keep the clock and earlier runs out of the headers, as the same
        // seed has to give the same file.
        kelnetqt::Header& header = m_registry.headerGenerator()->editHeader(0);
        header.setTimestamp(kelnetqt::Timestamp(0), true);
        header.setSequence(0, true);
        // The families are added before start(), which expects their definition frames to be in
        // the log as soon as it is open.
        for (kelnetqt::FamilyDispatcher* family : m_registry.families())
            m_logger.addFamily(family);
    }

    bool start(const QString& path, QString* error)
    {
        m_logger.start(path);
        if (!m_logger.isLogging()) {
            if (error)
                *error = QStringLiteral("Could not open %1").arg(path);
            return false;
        }
        // The definition frames count as logged packets: 39 families must give 39 before the first
        // message is sent.
        return m_logger.stats().logged == quint64(m_registry.families().size());
    }

    bool finish(QString* error)
    {
        // Definitions and messages together: 39 families and 1000 sent messages must give 1039
        // logged packets. A smaller count means that packets were lost on the way to the file.
        const quint64 expected = quint64(m_registry.families().size() + m_sent.size());
        m_logger.stop();
        if (m_logger.stats().logged != expected) {
            if (error)
                *error = QStringLiteral("Only %1 of %2 packets were written").arg(m_logger.stats().logged).arg(expected);
            return false;
        }
        return true;
    }

    void send(quint64 timeUs, quint8 familyId, quint8 messageId)
    {
        // An unknown family sends nothing, draws no random numbers and is not added to the list,
        // so the count in finish() still holds.
        kelnetqt::FamilyDispatcher* family = m_registry.families().value(familyId);
        if (!family)
            return;
        SentMessage sent;
        sent.timeUs = timeUs;
        sent.identifier = kelnetqt::Identifier(familyId, messageId);
        // Drops the six letters of "Family" at the end: CameraFamily becomes the "Camera" before
        // the dot.
        sent.name = family->familyName().chopped(6) + '.' + family->messageName(messageId);
        const QMetaType type = payloadType(*family, family->messageName(messageId));
        if (type.isValid()) {
            sent.record = filledRecord(type, family->versions(), m_random);
            // The bytes are made once and used for both the packet and the list, so the two cannot
            // differ. Without a record type the payload stays empty and the record invalid.
            sent.payload = serializable(sent.record)->toBinary(family->versions());
        }
        // The simulated time, not the clock's.
        emit family->sendMessage(kelnetqt::Message(sent.identifier, sent.payload), 0,
                                 [timeUs](kelnetqt::Header& header) {
                                     header.setTimestamp(kelnetqt::Timestamp(timeUs), true);
                                 });
        m_sent.append(sent);
    }

    const glob::GlobalDispatcher& registry() const { return m_registry; }
    QList<SentMessage> sent() const { return m_sent; }

private:
    std::mt19937 m_random;
    glob::GlobalDispatcher m_registry;
    kelnetqt::ExplicitLogger m_logger;
    kelnetqt::Router m_router;
    QList<SentMessage> m_sent;
};

} // namespace

QList<Stream> streams()
{
    // Rates must lie between 1 and 1000000: writeLog() divides by them, and a higher one would
    // give a period of 0 and a loop without end.
    return {
        {sens::SensorsFamily::Id, sens::SensorsFamily::AvionicsFcImu1Id, 200},
        {sens::SensorsFamily::Id, sens::SensorsFamily::VioImuId, 200},
        {sens::SensorsFamily::Id, sens::SensorsFamily::CameraImuId, 200},
        {st::StateFamily::Id, st::StateFamily::AttitudeId, 50},
        {st::StateFamily::Id, st::StateFamily::PositionId, 50},
        {cam::CameraFamily::Id, cam::CameraFamily::CameraStateId, 10},
        {cam::CameraFamily::Id, cam::CameraFamily::VideoFrameSyncId, 30},
        {thm::ThermalFamily::Id, thm::ThermalFamily::ThermalFrame160x120Id, 9},
        {rad::RadiationFamily::Id, rad::RadiationFamily::MeasureId, 1},
        {map::MappingFamily::Id, map::MappingFamily::PointCloudDataId, 20},
        {lgbk::LogbookFamily::Id, lgbk::LogbookFamily::FlightId, 1},
    };
}

QList<SentMessage> writeLog(const QString& path, const Options& options, QString* error)
{
    Writer writer(options.seed);
    if (!writer.start(path, error))
        return {};

    // Every message of every family once.
    quint64 timeUs = 0;
    for (kelnetqt::FamilyDispatcher* family : writer.registry().families()) {
        const auto& messages = family->supportedMessages();
        for (auto it = messages.begin(); it != messages.end(); ++it) {
            writer.send(timeUs, family->family(), it.key());
            timeUs += CatalogueStepUs;
        }
    }

    // The timed mix: each stream's messages at multiples of its period, merged in time order.
    struct Event
    {
        quint64 timeUs;
        int stream;
    };
    const QList<Stream> mix = streams();
    QList<Event> events;
    // The mix begins one step after the last message of the first part: 500 messages would put its
    // start at 50000 µs.
    const quint64 startUs = timeUs;
    for (int i = 0; i < mix.size(); ++i) {
        // Whole microseconds, rounded down: 200 Hz gives 5000, 30 Hz gives 33333 and 9 Hz gives
        // 111111.
        const quint64 periodUs = 1000000 / quint64(mix[i].hertz);
        // The end is left out: 200 Hz over 2000 ms gives 400 events, the last at 1995000 µs. The
        // duration must not be negative, as the unsigned cast would make it a huge limit.
        for (quint64 t = 0; t < quint64(options.durationMs) * 1000; t += periodUs)
            events.append({startUs + t, i});
    }
    // Events at the same time keep the order of streams(), as at the start of the mix, where all
    // streams send at once. An unstable sort could order them differently and so change the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.timeUs < b.timeUs; });
    for (const Event& event : events)
        writer.send(event.timeUs, mix[event.stream].family, mix[event.stream].message);

    // The list is returned after the check, because an empty one is how callers learn of a
    // failure.
    if (!writer.finish(error))
        return {};
    return writer.sent();
}

bool writeRecords(const QString& path, const QList<SentMessage>& messages, QString* error)
{
    korv::WholeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Could not open %1: %2").arg(path, file.errorString());
        return false;
    }
    for (const SentMessage& sent : messages) {
        // JSON numbers are doubles, which hold whole microseconds exactly up to 2 to the power of
        // 53.
        QJsonObject line{{"time_us", double(sent.timeUs)},
                         {"family", sent.identifier.family()},
                         {"message", sent.identifier.message()},
                         {"name", sent.name},
                         {"payload", QString::fromLatin1(sent.payload.toHex())}};
        // serializable() needs a variant it may change, and the list is const, hence the copy.
        QVariant record = sent.record;
        // A message without payload still gets the key, with null as its value, so the lines share
        // one set of keys.
        line.insert("record", record.isValid() ? serializable(record)->toJson() : QJsonValue());
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
    // A failed write fails the commit.
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace syntheticlog
