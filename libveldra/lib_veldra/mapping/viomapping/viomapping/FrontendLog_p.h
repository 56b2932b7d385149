#pragma once

#include <QFile>
#include <QIODevice>
#include <QMutex>
#include <QString>

namespace korv::detail {

/// The one writer of a run's front-end log. Lines come from the engine's
/// thread (`writeLine`) and from the steps' workers (through a text stream on
/// this device); each write reaches the file whole, under one lock, so lines
/// from two threads never interleave. Writing while no file is open drops the
/// text; a file that could not be opened is warned about once, by `openFile`.
class FrontendLog : public QIODevice
{
public:
    FrontendLog();
    ~FrontendLog() override;

    /// Opens (truncating) the file at path, closing the one before.
    bool openFile(const QString& path);
    void closeFile();
    bool isFileOpen() const;

    /// Writes the text and a line end.
    void writeLine(const QString& line);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    mutable QMutex m_mutex;
    QFile m_file;
};

} // namespace korv::detail
