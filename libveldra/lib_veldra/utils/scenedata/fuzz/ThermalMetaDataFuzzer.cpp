// libFuzzer target for the thermal frame metadata file of a thermal video:
// every input is read as such a file. Whole records are read in file order
// and a trailing partial record is dropped, so the reader answers exactly
// size / 12 records; what it read is written back and must read the same.

#include <veldrafuzz/FuzzSupport.h>

#include <scenedata/VideoMetaDataFileManager.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const veldrafuzz::MemoryFile file("thermal-meta-fuzz");
    static const QTemporaryDir dir;
    if (!file.write(data, size) || !dir.isValid())
        std::abort();
    const korv::TimeVector<korv::ThermalFrameInfo> frames = korv::VideoMetaDataFileManager::read(file.path);
    if (size_t(frames.size()) != size / 12)
        std::abort();

    const QString copy = QDir(dir.path()).filePath(QStringLiteral("copy.meta"));
    if (!korv::VideoMetaDataFileManager::write(copy, frames))
        return 0; // a time the format cannot hold again (beyond what a double keeps exactly)
    const korv::TimeVector<korv::ThermalFrameInfo> again = korv::VideoMetaDataFileManager::read(copy);
    if (again.size() != frames.size())
        std::abort();
    for (int i = 0; i < frames.size(); ++i) {
        if (again.at(i).min() != frames.at(i).min() || again.at(i).max() != frames.at(i).max())
            std::abort();
    }
    return 0;
}
