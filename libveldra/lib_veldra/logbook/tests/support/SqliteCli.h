#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korv::logbooktest {

/// Debian's sqlite3 command-line tool, run on a database file with SQL on its
/// standard input.
struct SqliteCli
{
    struct Result
    {
        int exitCode = -1;
        QString out;
        QString err;
        bool ok() const { return exitCode == 0 && err.isEmpty(); }
    };

    static Result run(const QString& dbFile, const QString& sql, const QStringList& options = {})
    {
        QProcess process;
        process.start(QStringLiteral(SQLITE3_PROGRAM),
                      options + QStringList{QStringLiteral("-batch"), QStringLiteral("-bail"), dbFile});
        Result result;
        if (!process.waitForStarted(30000))
            return result;
        process.write(sql.toUtf8());
        process.closeWriteChannel();
        process.waitForFinished(120000);
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        result.err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return result;
    }

    /// The rows of a query, as the tool's JSON output mode gives them.
    static QJsonArray rows(const QString& dbFile, const QString& sql)
    {
        const Result result = run(dbFile, sql, {QStringLiteral("-json")});
        return QJsonDocument::fromJson(result.out.toUtf8()).array();
    }
};

} // namespace korv::logbooktest
