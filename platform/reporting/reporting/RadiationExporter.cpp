/*
 * Turns a robot's radiation series into CSV rows, gathered in a buffer that goes to the file
 * whenever it reaches 1 MiB. The `number` overloads fix each column's unit, and `failed` logs a
 * reason, marks the task when there is one and gives false, so a caller can return it directly.
 * The file is committed once, after the last piece.
 */
#include "reporting/RadiationExporter.h"

#include "reporting/Logging_p.h"

#include <coretools/WholeFileWriter.h>

#include <mission/Flight.h>
#include <robot/Robot.h>

#include <QLocale>

namespace korv {

namespace {

// How much text is gathered before it goes to the file.
constexpr qsizetype WriteBytes = 1 << 20;

// The fewest digits that read back as the same double ("0.0268", not
// "0.026800000000000001").
QByteArray shortest(double value)
{
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// An invalid measurement becomes an empty field, so its row still has three columns.
QByteArray number(const Measurement<RadiationDoseRateDimension>& m)
{
    return m.isValid() ? shortest(m.value(uSvh)) : QByteArray();
}

QByteArray number(const Measurement<RadiationDoseDimension>& m)
{
    return m.isValid() ? shortest(m.value(uSv)) : QByteArray();
}

QByteArray number(const Time& t)
{
    return t.isValid() ? shortest(t.value(sec)) : QByteArray();
}

bool failed(const TaskInfoPtr& info, const QString& text)
{
    qCWarning(reportingLog).noquote() << text;
    if (info)
        info->setFailed(text);
    return false;
}

} // namespace

bool RadiationExporter::exportRadiationFile(const QString& path, const Flight* flight, const TaskInfoPtr& info)
{
    if (!flight || !flight->robot())
        return failed(info, QStringLiteral("No radiation data to export"));
    const TimeData<RadiationLevel>* levels = flight->robot()->radiationLevel();
    const int count = levels ? levels->size() : 0;
    const auto couldNotWrite = [&](const QString& reason) {
        return failed(info, QStringLiteral("Could not write %1: %2").arg(path, reason));
    };
    // The lines go to the file a piece at a time, never the whole text at once.
    WholeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly))
        return couldNotWrite(file.errorString());
    QByteArray text("time_s,dose_rate_uSv_h,accumulated_dose_uSv\n");
    for (int i = 0; i < count; ++i) {
        // Row 0 counts too, so even a short series looks at the abort flag once.
        if (info && i % 10000 == 0) {
            if (info->isAbortRequested())
                return false;
            info->setProgress(quint64(i), quint64(count));
        }
        const RadiationLevel level = levels->at(i);
        text += number(level.timeStamp()) + ',' + number(level.doseRate()) + ',' + number(level.accumulatedDose())
              + '\n';
        // Looked at after a whole row, so the buffer can pass the limit by part of one row.
        if (text.size() >= WriteBytes) {
            if (file.write(text) != text.size())
                return couldNotWrite(file.errorString());
            text.clear();
        }
    }
    // Writes what stayed below the limit, for a short series the header and all rows, before the
    // commit.
    if (file.write(text) != text.size() || !file.commit())
        return couldNotWrite(file.errorString());
    if (info) {
        info->setProgress(quint64(count), quint64(count));
        info->setSucceeded(QString());
    }
    return true;
}

} // namespace korv
