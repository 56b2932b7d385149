#pragma once

// What the feeds' fuzz targets share: outside bytes are loaded from a file,
// as opening a flight does, and the warnings they draw are expected.

#include <QString>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace feedfuzz {

/// Writes the input into a temporary file and calls `load` with its path,
/// every Qt message dropped; answers libFuzzer's 0.
template <typename Load>
int loadAsFile(const std::uint8_t* data, std::size_t size, Load load)
{
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)quiet;
    QTemporaryFile file;
    if (file.open() && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size) && file.flush())
        load(file.fileName());
    return 0;
}

} // namespace feedfuzz
