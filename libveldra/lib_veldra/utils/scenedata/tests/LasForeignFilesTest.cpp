// LAS files as other writers make them (LAS 1.2 to 1.4, formats 0 to 3, with
// offsets, extra bytes per record, variable-length records), made by the
// script las/lasfiles.py from the public format, read point by point against
// what the script wrote; the same files damaged at random; and far
// coordinates of our writer read back by the script.

#include <scenedata/LasLoader.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

using korv::ColoredDataPoint;
using korv::LasLoader;
using korv::TaskInfoPtr;

namespace {

/// Runs the fixture script; answers its standard output, or fails the test.
QByteArray runScript(const QStringList& arguments)
{
    QProcess process;
    // The interpreter and script path are macros set at build time. start() returns before the
    // process runs, so a missing interpreter shows only below, when waitForFinished() answers
    // false.
    process.start(QStringLiteral(SCENEDATA_PYTHON), QStringList{QStringLiteral(SCENEDATA_LAS_SCRIPT)} + arguments);
    const bool finished = process.waitForFinished(120000);
    // A timeout after two minutes fails here too. The check is not fatal: the caller still gets
    // whatever was printed, so it must cope with empty or partial output.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Answers an empty object when the file cannot be opened or holds no JSON object; nothing is
// reported here.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// An unreadable file looks the same as an empty one, so the caller has to check for emptiness.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ForeignLasFiles : public ::testing::Test
{
protected:
    /// The script's files, made once for the test program in the build tree.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>(QStringLiteral(SCENEDATA_TEST_WORK_DIR "/lasfiles-XXXXXX"));
        ASSERT_TRUE(s_dir->isValid());
        runScript({QStringLiteral("make"), s_dir->path()});
    }
    // Resetting the pointer deletes the directory with its contents, while the test program is
    // still running normally.
    static void TearDownTestSuite() { s_dir.reset(); }

    /// The names of the cases (NAME.las beside NAME.json).
    static QStringList names()
    {
        QStringList list;
        // Sorted by name, so the cases come in the same order on each run. The damage test draws
        // from one random sequence across them and depends on that to be repeatable.
        for (const QString& json : QDir(s_dir->path()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
            list << json.chopped(5);
        return list;
    }

    static QString path(const QString& name) { return s_dir->filePath(name); }

    static std::unique_ptr<QTemporaryDir> s_dir;
};

std::unique_ptr<QTemporaryDir> ForeignLasFiles::s_dir;

} // namespace

TEST_F(ForeignLasFiles, ReadPointByPointAsTheScriptWroteThem)
{
    const QStringList cases = names();
    // Without this count, a script that made no files would let the loop below pass having checked
    // nothing.
    ASSERT_EQ(cases.size(), 10);
    for (const QString& name : cases) {
        SCOPED_TRACE(name.toStdString());
        const QJsonObject expected = readJson(path(name + ".json"));
        const QJsonArray points = expected["points"].toArray();
        auto info = TaskInfoPtr::create();
        const QList<ColoredDataPoint> read = LasLoader::decode(path(name + ".las"), info);

        // A readable case needs an explicit null here. A missing key is undefined, which isNull()
        // does not accept, so an unreadable JSON file lands in this branch instead of passing as
        // readable.
        if (!expected["refused"].isNull()) {
            EXPECT_TRUE(read.isEmpty());
            EXPECT_EQ(info->result(), korv::Tasks::Failure);
            EXPECT_EQ(info->message(), expected["refused"].toString());
            continue;
        }
        ASSERT_TRUE(info->isSuccess()) << info->message().toStdString();
        ASSERT_EQ(read.size(), points.size());
        const int format = expected["format"].toInt();
        // Stops after five differing points, so that one systematic error does not flood the
        // output.
        int differences = 0;
        for (qsizetype i = 0; i < read.size() && differences < 5; ++i) {
            const QJsonObject e = points.at(i).toObject();
            const ColoredDataPoint& p = read.at(i);
            const QVector3D position(float(e["x"].toDouble()), float(e["y"].toDouble()), float(e["z"].toDouble()));
            // Format 2 has no time, so a default Time is expected. Format 1 has no colour, so the
            // hue must follow from the intensity: 0 gives 240, 11000 gives 240 - 100 = 140, and
            // from 26400 up it stays 0. Other formats are held to the script's own time and
            // colour.
            const bool same = p.v() == position && p.intensity() == float(e["intensity"].toInt())
                && (format == 2 ? p.timeRecorded() == korv::Time()
                                : p.timeRecorded() == korv::Time(e["gpsTime"].toDouble(), korv::sec, true))
                && (format == 1 ? p.color().hsvHue() == std::max(0, 240 - e["intensity"].toInt() / 110)
                                : p.color().rgba64()
                                      == QRgba64::fromRgba64(quint16(e["rgb"][0].toInt()), quint16(e["rgb"][1].toInt()),
                                                             quint16(e["rgb"][2].toInt()), 0xFFFF));
            if (!same) {
                ++differences;
                ADD_FAILURE() << "point " << i << " reads as " << p.v().x() << " " << p.v().y() << " " << p.v().z()
                              << " intensity " << p.intensity() << " for "
                              << QJsonDocument(e).toJson(QJsonDocument::Compact).toStdString();
            }
        }
    }
}

TEST_F(ForeignLasFiles, RandomlyDamagedFilesNeverReadPastTheirEnd)
{
    QTemporaryDir damagedDir(QStringLiteral(SCENEDATA_TEST_WORK_DIR "/damaged-XXXXXX"));
    ASSERT_TRUE(damagedDir.isValid());
    // A fixed seed: the case name and round in a failure message are enough to get the same
    // damaged bytes again.
    QRandomGenerator random(13);
    for (const QString& name : names()) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = readAll(path(name + ".las"));
        ASSERT_FALSE(original.isEmpty());
        for (int round = 0; round < 120; ++round) {
            QByteArray bytes = original;
            switch (round % 4) {
            case 0: // a few bytes of the header and the records around it
                // The bound is drawn anew at each check, so between one and six bytes are written.
                for (int k = 0; k < 1 + random.bounded(6); ++k)
                    bytes[random.bounded(std::min<int>(bytes.size(), 600))] = char(random.bounded(256));
                break;
            case 1: // a count, offset, length or format field set to an extreme
            {
                // Pairs of byte offset and width. The furthest field ends at 247 + 8 = 255, so
                // each original must be at least that long.
                static const int fields[][2] = {{96, 4}, {104, 1}, {105, 2}, {107, 4}, {247, 8}, {94, 2}, {25, 1}};
                const auto& field = fields[random.bounded(int(std::size(fields)))];
                const quint64 value = random.bounded(2) ? ~quint64(0) : random.generate64();
                // Lowest byte first, as LAS stores numbers; a field narrower than eight bytes
                // takes just the low part of the value.
                for (int b = 0; b < field[1]; ++b)
                    bytes[field[0] + b] = char(value >> (8 * b));
                break;
            }
            case 2: // cut anywhere
                // The new length is below the old one, so at least one byte goes, and an empty
                // file is possible.
                bytes.truncate(random.bounded(bytes.size()));
                break;
            default: // damage anywhere, then cut
                for (int k = 0; k < 8; ++k)
                    bytes[random.bounded(bytes.size())] = char(random.bounded(256));
                // Cuts 0 to 63 bytes, so some rounds keep the full length.
                bytes.truncate(bytes.size() - random.bounded(std::min<int>(bytes.size(), 64)));
                break;
            }
            // A new file each time: emptying one costs more than writing one.
            const QString damaged = damagedDir.filePath(QStringLiteral("%1-%2.las").arg(name).arg(round));
            QFile file(damaged);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
            // Closing flushes the bytes before the loader opens the same path.
            file.close();

            auto info = TaskInfoPtr::create();
            const auto read = LasLoader::decode(damaged, info);
            EXPECT_TRUE(info->isFinished()) << round;
            // Never more points than the bytes can hold (20 bytes the smallest record).
            EXPECT_LE(read.size(), bytes.size() / 20) << round;
            // Damage may miss everything the loader checks, so success is accepted too; a failure
            // must not hand out the points read before it.
            if (!info->isSuccess()) {
                EXPECT_TRUE(read.isEmpty()) << round;
            }
        }
    }
}

TEST_F(ForeignLasFiles, FarPointsOfOurWriterReadBackByTheScript)
{
    // A georeferenced scene: UTM easting and northing, metres above the sea.
    const QList<ColoredDataPoint> points = {
        ColoredDataPoint(QVector3D(500000.0f, 5000000.0f, 100.25f), Qt::red, 10, korv::Time(1.5, korv::sec, true)),
        ColoredDataPoint(QVector3D(500010.5f, 5000010.0f, -3.5f), Qt::red, 20, korv::Time(2.5, korv::sec, true)),
        ColoredDataPoint(QVector3D(499990.25f, 4999990.0f, 50.0f), Qt::red, 30, korv::Time(3.5, korv::sec, true)),
    };
    for (int format : {1, 3}) {
        SCOPED_TRACE(format);
        const QString file = path(QStringLiteral("utm%1.las").arg(format));
        // Encoding and decoding both run without a task here, so success shows only in what they
        // return.
        ASSERT_TRUE(LasLoader::encode(file, points, format, nullptr));
        const QJsonObject printed = QJsonDocument::fromJson(runScript({QStringLiteral("print"), file})).object();
        const QJsonObject header = printed["header"].toObject();
        // Northings run from 4999990 to 5000010, and 5000010000 millimetres exceed a signed 32-bit
        // number, hence the offset at their middle. Eastings stay near 500010500, which fits, so
        // their offset remains 0.
        EXPECT_EQ(header["offset"].toArray(), (QJsonArray{0.0, 5000000.0, 0.0}));
        const QJsonArray read = printed["points"].toArray();
        ASSERT_EQ(read.size(), points.size());
        for (int i = 0; i < read.size(); ++i) {
            const QJsonObject p = read.at(i).toObject();
            // The real coordinates, each within the header's bounds.
            EXPECT_EQ(p["x"].toDouble(), double(points[i].v().x())) << i;
            EXPECT_EQ(p["y"].toDouble(), double(points[i].v().y())) << i;
            EXPECT_EQ(p["z"].toDouble(), double(points[i].v().z())) << i;
            const char* axes[] = {"x", "y", "z"};
            for (int k = 0; k < 3; ++k) {
                // The bounds must be real coordinates as well, with the offset included.
                EXPECT_LE(p[axes[k]].toDouble(), header["max"][k].toDouble());
                EXPECT_GE(p[axes[k]].toDouble(), header["min"][k].toDouble());
            }
        }
        // Our own reader must apply the offset too and give back exactly the floats that were
        // written.
        const auto back = LasLoader::decode(file, nullptr);
        ASSERT_EQ(back.size(), points.size());
        for (int i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i].v(), points[i].v());
    }
}
