#pragma once

#include <analytics/analytics_export.h>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace korv {

/// The local store of usage-analytics events: one SQLite file with the
/// table
///
///     events(id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT, name TEXT,
///            properties TEXT, sent INTEGER)
///
/// ("time" in ISO 8601 UTC with milliseconds, "properties" a compact JSON
/// object, "sent" 0: nothing is ever sent from here). The schema version is
/// SQLite's `user_version`, 1.
///
/// The file (and its folder) is made when the database is built; when it
/// cannot be opened, or is no database, the database warns once, naming the
/// file, tells the user (`OwnFileNotices`) and records nothing (`isOpen`
/// false, `addEvent` false). It is opened only where nothing is yet or a
/// regular file stands (also behind a link), with nothing but regular files
/// beside it where SQLite keeps its journal and write-ahead log
/// (`RegularFile::checkOwnDatabase`): SQLite would wait for ever on a pipe
/// in the file's place or the journal's, and write into a device.
class ANALYTICS_EXPORT AnalyticsDatabase : public QObject
{
    Q_OBJECT

public:
    struct Event
    {
        QDateTime time;
        QString name;
        QJsonObject properties;
    };

    explicit AnalyticsDatabase(const QString& filePath, QObject* parent = nullptr);
    ~AnalyticsDatabase() override;

    /// "analytics.sqlite" in the "db" folder of the application's local data.
    static QString defaultDatabaseFilePath();

    QString filePath() const;
    bool isOpen() const;
    bool addEvent(const QString& name, const QJsonObject& properties, const QDateTime& time);
    /// Every event recorded, oldest first.
    QList<Event> events() const;

private:
    const QString m_filePath;
    const QString m_connection;
    bool m_open = false;
};

} // namespace korv
