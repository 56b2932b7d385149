#include "viomapping/FrontendLog_p.h"

#include <QMutexLocker>

namespace korv::detail {

FrontendLog::FrontendLog()
{
    // The device itself stays open for the text stream; the file behind it
    // comes and goes with the runs.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

FrontendLog::~FrontendLog() { closeFile(); }

bool FrontendLog::openFile(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void FrontendLog::closeFile()
{
    QMutexLocker lock(&m_mutex);
    if (m_file.isOpen())
        m_file.close();
}

bool FrontendLog::isFileOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_file.isOpen();
}

void FrontendLog::writeLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    writeData(bytes.constData(), bytes.size());
}

qint64 FrontendLog::writeData(const char* data, qint64 size)
{
    QMutexLocker lock(&m_mutex);
    if (!m_file.isOpen())
        return size; // no run's log open: the text is dropped, as promised
    if (m_file.write(data, size) != size)
        return -1;
    m_file.flush();
    return size;
}

} // namespace korv::detail
