#pragma once

#include <QString>
#include <functional>
#include <kelnetqt/Interface.h>
#include <kelnetqt/kelnetqt_export.h>

class QFile;

namespace kelnetqt {

class Wrapper;

// Writes packets into a packet log file (".kvn"): each packet it is given
// while a file is open, and that the filter accepts, is appended as the frame
// a link would put on the wire. The file is nothing but these frames, one
// after the other; a framer fed with the file's bytes gives the packets back
// in order.
//
// Every write is checked: a packet whose frame could not be written whole is
// not counted as logged, and the first failed write of a file is warned about.
class KELNETQT_EXPORT Logger : public Interface
{
    Q_OBJECT

public:
    struct Stats
    {
        quint64 logged = 0;      // packets written to a file
        quint64 notLogging = 0;  // packets given while no file was open
        quint64 filteredOut = 0; // packets the filter refused
    };
    using Filter = std::function<bool(const Packet&)>;

    explicit Logger(QObject* parent = nullptr);

    // Closes the current file, if any, and opens path for writing (replacing
    // its content); initializeLog runs whether or not the open succeeded.
    void start(const QString& path);
    void stop();
    bool isLogging() const;

    // An empty filter accepts every packet.
    void setFilter(const Filter& filter);
    const Stats& stats() const { return m_stats; }

public slots:
    void log(const kelnetqt::Packet& packet);
    void packetInput(const kelnetqt::Packet& packet) override;

protected:
    void writeBytes(const QByteArray& bytes);
    // Run after a file is opened and before it is closed.
    virtual void initializeLog();
    virtual void finalizeLog();

private:
    void closeFile();

    Filter m_filter;
    Wrapper* m_wrapper;
    QFile* m_file = nullptr;
    Stats m_stats;
    bool m_writeFailed = false;
    bool m_writeFailureReported = false;
};

} // namespace kelnetqt
