/*
 * Keeps the dumps in one map keyed by name, which the add, mark, lookup and listing calls share;
 * the map's key order gives the listing its order.
 */
#include "crashvaultfakes/TestCrashVaultDatabase.h"

namespace korv {

TestCrashVaultDatabase::TestCrashVaultDatabase(QObject* parent)
    : ICrashVaultDatabase(parent)
{
}

TestCrashVaultDatabase::TestCrashVaultDatabase()
    : ICrashVaultDatabase()
{
}

TestCrashVaultDatabase::TestCrashVaultDatabase(QObjectPrivate& dd, QObject* parent)
    : ICrashVaultDatabase(dd, parent)
{
}

TestCrashVaultDatabase::~TestCrashVaultDatabase() = default;

bool TestCrashVaultDatabase::addCrashDump(const CrashDump& dump)
{
    // Checked first because QMap::insert replaces the value of an existing key, which would lose
    // the first text and its uploaded flag.
    if (m_dumps.contains(dump.name))
        return false;
    m_dumps.insert(dump.name, Content{dump, false});
    return true;
}

QList<ICrashVaultDatabase::CrashDump> TestCrashVaultDatabase::listDumpsToUpload() const
{
    QList<CrashDump> dumps;
    for (const Content& content : m_dumps) {
        if (!content.uploaded)
            dumps.append(content.crashDump);
    }
    return dumps;
}

bool TestCrashVaultDatabase::setUploaded(const QString& name)
{
    const auto it = m_dumps.find(name);
    if (it == m_dumps.end())
        return false;
    it->uploaded = true;
    return true;
}

ICrashVaultDatabase::CrashDump TestCrashVaultDatabase::getCrashDump(const QString& name) const
{
    // An unknown name yields a default-built Content, so the caller gets a dump with an empty
    // name, for which isValid is false.
    return m_dumps.value(name).crashDump;
}

const QMap<QString, TestCrashVaultDatabase::Content>& TestCrashVaultDatabase::data() const
{
    return m_dumps;
}

} // namespace korv
