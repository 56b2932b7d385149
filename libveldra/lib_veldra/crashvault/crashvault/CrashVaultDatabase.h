#pragma once

#include <crashvault/ICrashVaultDatabase.h>
#include <crashvault/crashvault_export.h>

namespace korv {

/// The crash-dump store in a SQLite file, through Qt Sql's "QSQLITE" driver.
///
/// The file holds the table crashdump (name, the primary key; data; uploaded,
/// default 0) and the table scheme, whose row records the schema version.
/// The constructor creates the file's folder, and the schema when the file
/// holds no table at all; an existing file is used as it is.
///
/// The store owns the Qt Sql connection "CrashVaultDatabase" from
/// construction to destruction, so a process holds one store at a time, and
/// must be used on the thread that built it. A file that does not open leaves
/// a usable object whose queries fail. The file is opened only where nothing
/// is yet or a regular file stands (also behind a link), and only while what
/// SQLite keeps beside it is missing or a regular file
/// (`RegularFile::checkOwnDatabase`); anything else (a pipe, a device), and
/// a file that is no database, is refused with one warning that names it
/// (told to the user as well, `OwnFileNotices`) and left as it is, and every
/// query fails. Failures are warnings on the category
/// "crashdump.database" and a false, empty or -1 result.
class CRASHVAULT_EXPORT CrashVaultDatabase : public ICrashVaultDatabase
{
    Q_OBJECT

public:
    /// The version written into the table scheme.
    static const int SchemeVersion;

    explicit CrashVaultDatabase(const QString& filePath, QObject* parent = nullptr);
    ~CrashVaultDatabase() override;

    /// The writable application local data folder followed by "/db/crashdump.sqlite".
    static QString defaultDatabaseFilePath();

    bool addCrashDump(const CrashDump& dump) override;
    QList<CrashDump> listDumpsToUpload() const override;
    /// True when the statement ran, also when no dump has that name.
    bool setUploaded(const QString& name) override;
    /// Runs "SELECT name, data FROM crashdump WHERE name = :name"; a failure
    /// is logged like the other queries' and gives an invalid dump.
    CrashDump getCrashDump(const QString& name) const override;

    /// The version of the table scheme's first row; -1 without a row or on an error.
    int getSchemeVersion() const;

protected:
    /// Closes the named connection.
    void close() const;
    /// Creates both tables and records `SchemeVersion`; each statement runs
    /// even when the one before failed. True when all three succeeded.
    bool createSchema() const;

private:
    static const QString s_connectionName;
    /// The file was refused, or is no database: every query fails at once,
    /// without a word more (the constructor said why).
    bool m_leftAlone = false;
};

} // namespace korv
