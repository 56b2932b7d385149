#pragma once

#include <crashvaultfakes/crashvaultfakes_export.h>

#include <crashvault/ICrashVaultDatabase.h>

#include <QMap>

namespace korv {

/// An in-memory crash-dump store keyed by name; listings come in name order
/// (case-sensitive). Nothing is written to disk. A name is stored once: a
/// second dump of that name is refused and the first stays; a dump's
/// uploaded flag only ever goes from false to true. An empty name is stored
/// under the empty key. `data` shows the whole store.
class CRASHVAULTFAKES_EXPORT TestCrashVaultDatabase : public ICrashVaultDatabase
{
    Q_OBJECT

public:
    /// One stored dump and its upload state.
    struct Content
    {
        CrashDump crashDump;
        bool uploaded = false;
    };

    explicit TestCrashVaultDatabase(QObject* parent);
    TestCrashVaultDatabase();
    ~TestCrashVaultDatabase() override;

    bool addCrashDump(const CrashDump& dump) override;
    QList<CrashDump> listDumpsToUpload() const override;
    /// True for a stored name (also when it was uploaded already).
    bool setUploaded(const QString& name) override;
    CrashDump getCrashDump(const QString& name) const override;

    const QMap<QString, Content>& data() const;

protected:
    TestCrashVaultDatabase(QObjectPrivate& dd, QObject* parent);

private:
    QMap<QString, Content> m_dumps;
};

} // namespace korv
