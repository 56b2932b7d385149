/*
 * Gives the crash-dump value type its comparison and validity test, and passes each store
 * constructor's arguments on to QObject; name and text both count for equality, while validity
 * asks for a name alone.
 */
#include <crashvault/ICrashVaultDatabase.h>

namespace korv {

ICrashVaultDatabase::CrashDump::CrashDump(const QString& name, const QString& data)
    : name(name)
    , data(data)
{
}

bool ICrashVaultDatabase::CrashDump::operator==(const CrashDump& other) const
{
    return name == other.name && data == other.data;
}

bool ICrashVaultDatabase::CrashDump::isValid() const
{
    return !name.isEmpty();
}

ICrashVaultDatabase::ICrashVaultDatabase(QObject* parent)
    : QObject(parent)
{
}

ICrashVaultDatabase::ICrashVaultDatabase()
    : QObject(nullptr)
{
}

ICrashVaultDatabase::ICrashVaultDatabase(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

ICrashVaultDatabase::~ICrashVaultDatabase() = default;

} // namespace korv
