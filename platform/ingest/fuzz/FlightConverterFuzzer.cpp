// libFuzzer target for the conversion of version-2 flight files: every input
// is written as a flight file in an empty folder and converted. A conversion
// that succeeds leaves a flight file of the current version that reads
// again; one that fails leaves the file byte for byte as it was and no
// picture behind.

#include <ingest/FlightConverter.h>
#include <ingest/FlightFileEnvelope.h>
#include <tasks/TaskInfo.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    static const QTemporaryDir root;
    QDir folder(QDir(root.path()).filePath(QStringLiteral("flight")));
    folder.removeRecursively();
    if (!QDir().mkpath(folder.path()))
        std::abort();
    const QString path = folder.filePath(QStringLiteral("flight.ekvo"));
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            std::abort();
    }
    auto info = korv::TaskInfoPtr::create();
    const bool converted = korv::FlightConverter::convertFlightVersion2(path, info);
    if (!info->isFinished() || info->isSuccess() != converted)
        std::abort();
    if (converted) {
        korv::FlightFileEnvelope::Contents contents;
        if (korv::FlightFileEnvelope::findVersion(path) != korv::FlightFileEnvelope::CurrentVersion
            || !korv::FlightFileEnvelope::read(path, contents))
            std::abort(); // converted into a file that does not read
        return 0;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != input)
        std::abort(); // a failed conversion changed the file
    if (!QDir(folder.filePath(korv::FlightConverter::PicturesFolderName)).isEmpty())
        std::abort(); // a failed conversion left pictures behind
    return 0;
}
