// libFuzzer target for the rows of the crash-dump store: each record of the
// input (veldrafuzz::records) becomes a row (name, data, uploaded) of a store
// made by CrashVaultDatabase, written past it with SQL of any type; a record
// "scheme" followed by a value sets the schema version. The store is then
// opened again and its dumps listed, looked up and marked uploaded, as the
// program's start does. Two listings must agree, and a dump marked uploaded
// must leave the list.

#include <crashvault/CrashVaultDatabase.h>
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
    const QString path = QDir(veldrafuzz::scratchFolder()).filePath(QStringLiteral("crashdump.sqlite"));
    QFile::remove(path);
    { korv::CrashVaultDatabase made(path); }

    const QStringList columns{QStringLiteral("name"), QStringLiteral("data"), QStringLiteral("uploaded")};
    const int rows = veldrafuzz::fillStore(path, QStringLiteral("crashdump"), columns, veldrafuzz::records(data, size));

    korv::CrashVaultDatabase store(path);
    store.getSchemeVersion();
    const QList<korv::ICrashVaultDatabase::CrashDump> dumps = store.listDumpsToUpload();
    if (dumps != store.listDumpsToUpload() || dumps.size() > rows)
        std::abort();
    for (const korv::ICrashVaultDatabase::CrashDump& dump : dumps) {
        store.getCrashDump(dump.name);
        if (!store.setUploaded(dump.name))
            std::abort();
    }
    for (const korv::ICrashVaultDatabase::CrashDump& dump : store.listDumpsToUpload()) {
        for (const korv::ICrashVaultDatabase::CrashDump& marked : dumps) {
            if (marked.name == dump.name && !dump.name.isEmpty() && store.getCrashDump(dump.name).isValid())
                std::abort(); // marked uploaded, still listed
        }
    }
    return 0;
}
