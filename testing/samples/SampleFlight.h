#pragma once

#include <ingest/FlightFileEnvelope.h>
#include <mappingfixtures/FlightFixture.h>
#include <robot/FlightDescriptorData.h>

#include <QGuiApplication>
#include <QJsonObject>
#include <QString>

#include <memory>

namespace samples {

/// The application of a sample writer: of the GUI kind, as pictures are
/// painted with a font, on the offscreen platform unless one is chosen, so
/// that it needs no display.
inline std::unique_ptr<QGuiApplication> offscreenApplication(int& argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

/// Writes what the flight `data` names, so that the program opens and plays
/// it: its video (ten seconds, 640 × 360), its packet log, and its flight
/// file with `flight` as its flight part. False, with `error` set, when one
/// cannot be written.
inline bool writeSampleFlight(const korv::FlightDescriptorData& data, const QJsonObject& flight, QString* error)
{
    using korv::testing::FlightFixture;
    if (!FlightFixture::makeVideo(data.videoFilesPaths().value(0), FlightFixture::VideoKind::LongGop,
                                  FlightFixture::Seconds, 640, 360, error)
        || !FlightFixture::writePacketLog(data.flightLogFilePath(), int(FlightFixture::Seconds * FlightFixture::Fps),
                                          error))
        return false;
    if (!korv::FlightFileEnvelope::writeFixture(data.ekvoFilePath(), data, korv::FlightFileEnvelope::CurrentVersion,
                                               flight)) {
        *error = QStringLiteral("cannot write ") + data.ekvoFilePath();
        return false;
    }
    return true;
}

} // namespace samples
