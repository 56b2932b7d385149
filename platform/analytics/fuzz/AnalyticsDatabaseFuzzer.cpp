// libFuzzer target for the rows of the usage-analytics store: each record of
// the input (veldrafuzz::records) becomes a row (time, name, properties,
// sent) of a store made by AnalyticsDatabase, written past it with SQL of any
// type. The store is then opened again, its events read twice (the two
// readings must agree in number and names) and one more event recorded and
// read back last.

#include <analytics/AnalyticsDatabase.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = QDir(veldrafuzz::scratchFolder()).filePath(QStringLiteral("analytics.sqlite"));
    QFile::remove(path);
    { korv::AnalyticsDatabase made(path); }
    const QList<QList<QByteArray>> rows = veldrafuzz::records(data, size);
    veldrafuzz::fillTable(path, QStringLiteral("events"),
                          {QStringLiteral("time"), QStringLiteral("name"), QStringLiteral("properties"),
                           QStringLiteral("sent")},
                          rows);

    korv::AnalyticsDatabase store(path);
    const QList<korv::AnalyticsDatabase::Event> events = store.events();
    const QList<korv::AnalyticsDatabase::Event> again = store.events();
    if (events.size() != again.size() || events.size() > rows.size())
        std::abort();
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).name != again.at(i).name || events.at(i).properties != again.at(i).properties)
            std::abort();
    }
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    if (!store.addEvent(QStringLiteral("fuzz"), QJsonObject{{QStringLiteral("n"), 1}}, now))
        std::abort();
    const QList<korv::AnalyticsDatabase::Event> after = store.events();
    if (after.size() != events.size() + 1 || after.last().name != QLatin1String("fuzz") || after.last().time != now)
        std::abort(); // the store no longer records after hostile rows
    return 0;
}
