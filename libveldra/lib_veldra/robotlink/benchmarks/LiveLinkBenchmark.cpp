// One second of a drone's live traffic (IMU at 1 kHz, attitude at 100 Hz and
// nine 160x120 thermal frames), recorded once from the fake drone, is sent
// over loopback UDP per iteration:
//
// - LivePath: into a connected robot's socket, connection and live feed,
//   which fill the robot model;
// - BareSocket: into a plain QUdpSocket that only reads the datagrams.
//
// The CPU column is the main thread's CPU per second of traffic; "msgs" the
// messages per second of wall time.

#include <robotlink/ConnectedRobot.h>
#include <robotlink/RobotCreator.h>

#include <robot/IRobot.h>
#include <scripteddrone/FakeDrone.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

namespace {

constexpr int ImuPerSecond = 1000;
constexpr int AttitudesPerSecond = 100;
constexpr int ThermalPerSecond = 9;
constexpr int MessagesPerSecond = ImuPerSecond + AttitudesPerSecond + ThermalPerSecond;
constexpr int Chunk = 40; // datagrams sent before the receiver drains them

const QHostAddress Loopback = QHostAddress::LocalHost;

// The datagrams of one second of traffic, as the fake drone sends them.
const QList<QByteArray>& oneSecond()
{
    static const QList<QByteArray> datagrams = [] {
        QUdpSocket catcher;
        catcher.bind(Loopback, 0);
        dronetest::FakeDrone drone;
        drone.bind(Loopback, 0);
        drone.setPeer(Loopback, catcher.localPort());
        QList<QByteArray> out;
        const auto drain = [&] {
            QCoreApplication::processEvents();
            while (catcher.hasPendingDatagrams())
                out.append(catcher.receiveDatagram().data());
        };
        for (int tick = 0; tick < AttitudesPerSecond; ++tick) {
            drone.sendImu(ImuPerSecond / AttitudesPerSecond);
            drone.sendAttitude();
            if (tick % (AttitudesPerSecond / ThermalPerSecond) == 0 && drone.thermalSent() < ThermalPerSecond)
                drone.sendThermalFrame();
            drain();
        }
        drain();
        return out;
    }();
    return datagrams;
}

// Sends the traffic to `port` in chunks, running `drain` after each chunk.
template <typename Drain>
void sendSecond(QUdpSocket& sender, quint16 port, Drain drain)
{
    const QList<QByteArray>& datagrams = oneSecond();
    for (qsizetype i = 0; i < datagrams.size(); ++i) {
        sender.writeDatagram(datagrams.at(i), Loopback, port);
        if ((i + 1) % Chunk == 0 || i + 1 == datagrams.size())
            drain();
    }
}

void LivePath(benchmark::State& state)
{
    oneSecond();
    QUdpSocket sender;
    sender.bind(Loopback, 0);
    QNetworkAccessManager network;
    korv::RobotCreator creator(nullptr, &network);
    korv::ConnectedRobot* robot = nullptr;
    QUdpSocket* socket = nullptr;
    qsizetype imuBefore = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!robot || robot->robot()->cameraImu()->size() >= 20 * ImuPerSecond) {
            delete robot; // a fresh model now and then keeps memory bounded
            robot = creator.createRobot(0, Loopback, sender.localPort(), 6, 2, Loopback, 0, 4);
            socket = robot ? robot->findChild<QUdpSocket*>() : nullptr;
            if (!socket) {
                state.SkipWithError("the robot could not be created");
                break;
            }
        }
        imuBefore = robot->robot()->cameraImu()->size();
        state.ResumeTiming();
        sendSecond(sender, socket->localPort(), [&] {
            do
                QCoreApplication::processEvents();
            while (socket->hasPendingDatagrams());
        });
        if (robot->robot()->cameraImu()->size() - imuBefore != ImuPerSecond) {
            state.SkipWithError("IMU samples were lost");
            break;
        }
    }
    delete robot;
    state.counters["msgs"] = benchmark::Counter(double(MessagesPerSecond) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["datagrams"] = double(oneSecond().size());
}

void BareSocket(benchmark::State& state)
{
    oneSecond();
    QUdpSocket sender;
    sender.bind(Loopback, 0);
    QUdpSocket receiver;
    receiver.bind(Loopback, 0);
    qint64 bytes = 0;
    QObject::connect(&receiver, &QUdpSocket::readyRead, [&] {
        while (receiver.hasPendingDatagrams())
            bytes += receiver.receiveDatagram().data().size();
    });
    for (auto _ : state) {
        sendSecond(sender, receiver.localPort(), [&] {
            do
                QCoreApplication::processEvents();
            while (receiver.hasPendingDatagrams());
        });
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["msgs"] = benchmark::Counter(double(MessagesPerSecond) * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["datagrams"] = double(oneSecond().size());
}

} // namespace

BENCHMARK(LivePath)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BareSocket)->Unit(benchmark::kMillisecond)->Iterations(40);
