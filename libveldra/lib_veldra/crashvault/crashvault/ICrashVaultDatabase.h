#pragma once

#include <crashvault/crashvault_export.h>

#include <QList>
#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// A store of the crash dumps read from drones, known by name, each with an
/// uploaded flag.
class CRASHVAULT_EXPORT ICrashVaultDatabase : public QObject
{
    Q_OBJECT

public:
    /// One crash dump: its unique name (the drone's serial and the dump file's
    /// base name joined by a hyphen) and its text.
    struct CRASHVAULT_EXPORT CrashDump
    {
        CrashDump() = default;
        CrashDump(const QString& name, const QString& data);

        bool operator==(const CrashDump& other) const;
        bool operator!=(const CrashDump& other) const { return !(*this == other); }
        /// True when the name is not empty.
        bool isValid() const;

        QString name;
        QString data;
    };

    explicit ICrashVaultDatabase(QObject* parent);
    ICrashVaultDatabase();
    ~ICrashVaultDatabase() override;

    /// Stores a dump; false when a dump of that name is already stored or the
    /// store failed.
    virtual bool addCrashDump(const CrashDump& dump) = 0;
    /// The dumps not uploaded yet.
    virtual QList<CrashDump> listDumpsToUpload() const = 0;
    /// Marks the dump of that name uploaded.
    virtual bool setUploaded(const QString& name) = 0;
    /// The stored dump of that name, uploaded or not; an invalid dump (empty
    /// name) when none is stored or the lookup failed.
    virtual CrashDump getCrashDump(const QString& name) const = 0;

protected:
    ICrashVaultDatabase(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
