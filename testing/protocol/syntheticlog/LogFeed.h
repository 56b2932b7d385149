#pragma once

// A packet log read the way the recorded-log feed reads one: its bytes go
// through a framer; the definition frames (identifier 0xFF 0xFF) are taken
// here and never handed on, so the debug family (id 255) does not see them;
// every other packet leaves through packetOutput, towards a router and the
// dispatcher behind it. Damaged frames and stray bytes are counted as the
// framer reports them.

#include <globalwire/GlobalDispatcher.h>
#include <kelnetqt/Interface.h>
#include <kelnetqt/Router.h>
#include <kelnetqt/Wrapper.h>

#include <QByteArray>
#include <QStringList>

#include <functional>

namespace syntheticlog {

class LogFeed : public kelnetqt::Interface
{
public:
    explicit LogFeed(QObject* parent = nullptr);

    // Feeds bytes of the log, in any pieces.
    void feed(const QByteArray& bytes);
    // The end of the log: an open frame is reported as stray bytes.
    void finish();

    // Packets handed to the feed go nowhere: a log is only read.
    void packetInput(const kelnetqt::Packet& packet) override;

    const QStringList& definitions() const { return m_definitions; }
    int packets() const { return m_packets; }
    int corruptedFrames() const { return m_corrupted; }
    qint64 strayBytes() const { return m_stray; }

private:
    void onPacket(kelnetqt::Packet& packet);

    kelnetqt::Wrapper m_wrapper;
    QStringList m_definitions;
    int m_packets = 0;
    int m_corrupted = 0;
    qint64 m_stray = 0;
};

// The family registry behind a router fed by a log feed, as a recorded-log
// reader builds it. `tap`, when given, sees each packet the feed hands on
// before the registry does.
struct ReadingStack
{
    static constexpr quint8 FeedEndpoint = 5;
    static constexpr quint8 AppEndpoint = 1;

    explicit ReadingStack(const std::function<void(const kelnetqt::Packet&)>& tap = {});

    LogFeed feed;
    glob::GlobalDispatcher registry;
    kelnetqt::Router router;
};

} // namespace syntheticlog
