#pragma once

// The scripted drone as a separate process: the program scripteddrone_udp
// run on a scenario file, bound to UDP on 127.0.0.1 with a free port that it
// prints as its first line ("port 40123"). The process is killed and waited
// for by stop() or the destructor.
//
//     dronetest::DroneProcess drone(scenarioPath);
//     ASSERT_TRUE(drone.start()) << qPrintable(drone.errorString());
//     pipe.setPeer(drone.port());

#include <QProcess>
#include <QString>
#include <QStringList>

namespace dronetest {

class DroneProcess
{
public:
    explicit DroneProcess(const QString& scenarioPath, const QStringList& extraArguments = {});
    ~DroneProcess();

    DroneProcess(const DroneProcess&) = delete;
    DroneProcess& operator=(const DroneProcess&) = delete;

    bool start(int timeoutMs = 15000);
    void stop();
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }
    // What the program wrote on its error output so far.
    QString standardError();

    static QString program();

private:
    QProcess m_process;
    QStringList m_arguments;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace dronetest
