/*
 * Appends the framed bytes of accepted packets to a file. The wrapper frames a packet and its
 * sendBytes signal calls writeBytes, which reports a failure back to log through m_writeFailed.
 * Since log reads that flag right after sendPacket, the wrapper has to emit before that call
 * returns.
 */
#include "Logger.h"

#include "Wrapper.h"

#include <QDebug>
#include <QFile>

namespace kelnetqt {

Logger::Logger(QObject* parent)
    : Interface(parent)
    , m_wrapper(new Wrapper(this))
{
    connect(m_wrapper, &Wrapper::sendBytes, this, &Logger::writeBytes);
}

void Logger::start(const QString& path)
{
    if (m_file)
        closeFile();

    m_file = new QFile(path, this);
    // Unbuffered, so that every write reaches the file at once and its
    // result tells whether the frame was stored.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qWarning() << "Could not open log file:" << path;
        delete m_file;
        m_file = nullptr;
    }
    // Reset here so that each file gets its own warning.
    m_writeFailureReported = false;
    // After a failed open m_file is null, so an override must cope with a log that is not open.
    initializeLog();
}

void Logger::stop()
{
    if (m_file)
        closeFile();
}

bool Logger::isLogging() const
{
    return m_file != nullptr;
}

void Logger::setFilter(const Filter& filter)
{
    m_filter = filter;
}

void Logger::log(const Packet& packet)
{
    if (!m_file) {
        ++m_stats.notLogging;
        return;
    }
    if (m_filter && !m_filter(packet)) {
        ++m_stats.filteredOut;
        return;
    }
    m_writeFailed = false;
    m_wrapper->sendPacket(packet);
    if (!m_writeFailed)
        ++m_stats.logged;
}

void Logger::packetInput(const Packet& packet)
{
    log(packet);
}

void Logger::writeBytes(const QByteArray& bytes)
{
    if (!m_file)
        return;
    // A short count and the error result -1 both count as failures.
    if (m_file->write(bytes) == bytes.size())
        return;
    m_writeFailed = true;
    if (!m_writeFailureReported) {
        m_writeFailureReported = true;
        qWarning() << "Could not write log file:" << m_file->fileName() << m_file->errorString();
    }
}

void Logger::initializeLog()
{
}

void Logger::finalizeLog()
{
}

void Logger::closeFile()
{
    // Runs while the file is still open, so an override can add last packets.
    finalizeLog();
    m_file->close();
    delete m_file;
    m_file = nullptr;
}

} // namespace kelnetqt
