// Writes LAS files with the library's writer, each beside a JSON file that
// lists the points written into it, for an independent LAS reader to check
// (tools/node/lascheck). One of them is written by the filtered point cloud
// export from a PCD and a LAS file. Usage: scenedata_lasfixtures DIR

#include <scenedata/FilteredPointCloudExporter.h>
#include <scenedata/LasLoader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdio>

using korv::ColoredDataPoint;

namespace {

/// Writes NAME.json: the points NAME.las holds, in the given format, stored
/// around the given offsets.
bool writeExpectation(const QDir& dir, const QString& name, const QList<ColoredDataPoint>& points, int format,
                      const QJsonArray& offset = {0.0, 0.0, 0.0})
{
    QJsonArray written;
    for (const ColoredDataPoint& p : points) {
        const QRgba64 c = p.color().rgba64();
        written.append(QJsonObject{
            {"x", double(p.v().x())},
            {"y", double(p.v().y())},
            {"z", double(p.v().z())},
            {"intensity", double(p.intensity())},
            {"rgb", QJsonArray{c.red(), c.green(), c.blue()}},
            {"gpsTime", p.timeRecorded().value(korv::sec)},
        });
    }
    QFile json(dir.filePath(name + ".json"));
    return json.open(QIODevice::WriteOnly)
        && json.write(QJsonDocument(QJsonObject{{"format", format}, {"offset", offset}, {"points", written}}).toJson())
        > 0;
}

bool writeCase(const QDir& dir, const QString& name, const QList<ColoredDataPoint>& points, int format,
               const QJsonArray& offset = {0.0, 0.0, 0.0})
{
    auto info = korv::TaskInfoPtr::create();
    if (!korv::LasLoader::encode(dir.filePath(name + ".las"), points, format, info)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(info->message()));
        return false;
    }
    return writeExpectation(dir, name, points, format, offset);
}

/// Exports a PCD file and a LAS file (from the sample points) into
/// filtered_export.las, through a predicate that drops some points and changes
/// others; the points it accepts, as it leaves them, are what the file must hold.
bool writeExport(const QDir& dir, const QList<ColoredDataPoint>& samples)
{
    const QDir inputs(dir.filePath("inputs"));
    if (!inputs.mkpath("."))
        return false;
    QByteArray pcd = "VERSION 0.7\nFIELDS x y z rgb\nSIZE 4 4 4 4\nTYPE F F F F\nCOUNT 1 1 1 1\nDATA ascii\n";
    for (int i = 0; i < 200; ++i)
        pcd += QByteArray::number(i * 0.25 - 20.0) + " " + QByteArray::number(i % 7) + " 1.5 0\n";
    QFile pcdFile(inputs.filePath("cloud.pcd"));
    if (!pcdFile.open(QIODevice::WriteOnly) || pcdFile.write(pcd) != pcd.size())
        return false;
    pcdFile.close();
    if (!korv::LasLoader::encode(inputs.filePath("cloud.las"), samples, 3, korv::TaskInfoPtr::create()))
        return false;

    QList<ColoredDataPoint> accepted;
    const auto keep = [&accepted](ColoredDataPoint& p, bool timed) {
        if (p.v().z() < -1000.0f)
            return false;
        p = ColoredDataPoint(p.v() + QVector3D(0.5f, 0, 0), p.color(), timed ? p.intensity() : 7.0f, p.timeRecorded());
        accepted.append(p);
        return true;
    };
    auto info = korv::TaskInfoPtr::create();
    const QList<korv::FilteredPointCloudExporter::MapExportInfo> files{
        {QFileInfo(inputs.filePath("cloud.pcd")), false},
        {QFileInfo(inputs.filePath("cloud.las")), true},
    };
    if (!korv::FilteredPointCloudExporter::filterAndSaveLasFiles(files, dir.filePath("filtered_export.las"), keep,
                                                                 info)) {
        std::fprintf(stderr, "filtered_export: %s\n", qPrintable(info->message()));
        return false;
    }
    return writeExpectation(dir, "filtered_export", accepted, 1);
}

/// A georeferenced scene: UTM eastings and northings, the northings beyond
/// what 32-bit millimetres hold around 0, so the writer stores them around
/// the whole metre in the middle of their range, 5000000.
QList<ColoredDataPoint> utmPoints()
{
    QRandomGenerator random(500000);
    QList<ColoredDataPoint> points{
        ColoredDataPoint(QVector3D(500000.0f, 5000000.0f, 100.25f), Qt::red, 7, korv::Time(1.5, korv::sec, true)),
        ColoredDataPoint(QVector3D(500250.5f, 5000250.0f, 0), Qt::blue, 8, korv::Time(2.5, korv::sec, true)),
        ColoredDataPoint(QVector3D(499750.25f, 4999750.0f, -20), Qt::green, 9, korv::Time(3.5, korv::sec, true)),
    };
    for (int i = 0; i < 200; ++i)
        points.append(ColoredDataPoint(QVector3D(float(499800.0 + random.bounded(400.0)),
                                                 float(4999800.0 + random.bounded(400.0)), float(random.bounded(50.0))),
                                       Qt::red, float(i), korv::Time(10.0 + i, korv::sec, true)));
    return points;
}

QList<ColoredDataPoint> samplePoints()
{
    QRandomGenerator random(20240611);
    QList<ColoredDataPoint> points;
    // Corners of the value ranges first.
    points.append(ColoredDataPoint(QVector3D(1.2345f, -0.0004f, 2.0f), Qt::magenta, 0, korv::Time(0, korv::sec, true)));
    points.append(ColoredDataPoint(QVector3D(-1999.999f, 1999.5f, -0.001f), QColor::fromRgba64(0, 0, 0), 65535,
                                   korv::Time(1.0e9 + 0.123456, korv::sec, true)));
    points.append(ColoredDataPoint(QVector3D(0, 0, 0), QColor::fromRgba64(65535, 65535, 65535), 1,
                                   korv::Time(-5.5, korv::sec, true)));
    // Millimetres a step from the next, on both sides of zero, and exact halves.
    points.append(ColoredDataPoint(QVector3D(0.005f, 4.99f, -0.005f), Qt::yellow, 2, korv::Time(6, korv::sec, true)));
    points.append(ColoredDataPoint(QVector3D(-4.99f, 0.0625f, -0.0625f), Qt::cyan, 3, korv::Time(7, korv::sec, true)));
    for (int i = 0; i < 1000; ++i) {
        const auto between = [&random](double low, double high) { return low + random.bounded(high - low); };
        const QVector3D v(float(between(-500.0, 500.0)), float(between(-500.0, 500.0)), float(between(-2000.0, 2000.0)));
        const QColor color = QColor::fromRgba64(quint16(random.bounded(65536)), quint16(random.bounded(65536)),
                                                quint16(random.bounded(65536)));
        points.append(ColoredDataPoint(v, color, float(random.bounded(65536)),
                                       korv::Time(1.7e9 + i * 0.001953125 + random.bounded(1.0), korv::sec, true)));
    }
    return points;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.removeRecursively() || !dir.mkpath(".")) {
        std::fprintf(stderr, "cannot prepare %s\n", argv[1]);
        return 1;
    }
    const QList<ColoredDataPoint> points = samplePoints();
    const bool ok = writeCase(dir, "empty", {}, 3) && writeCase(dir, "format1", points, 1)
        && writeCase(dir, "format2", points, 2) && writeCase(dir, "format3", points, 3)
        && writeCase(dir, "utm_format1", utmPoints(), 1, {0.0, 5000000.0, 0.0})
        && writeCase(dir, "utm_format3", utmPoints(), 3, {0.0, 5000000.0, 0.0}) && writeExport(dir, points);
    return ok ? 0 : 1;
}
