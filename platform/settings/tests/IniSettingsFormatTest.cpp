#include <settings/IniSettingsFormat.h>

#include <fulldisk/FullDisk.h>
#include <peers/TemporarySettings.h>
#include <veldratest/LogCapture.h>
#include <veldratest/OwnFiles.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using korv::IniSettingsFormat;

// Readable maps in failures: each key with its value's type and text.
void PrintTo(const QSettings::SettingsMap& map, std::ostream* out)
{
    QString text;
    QDebug(&text) << map;
    *out << text.toStdString();
}

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

/// Every key and value of a settings file as QSettings reads it in `format`:
/// from a copy of its own, since QSettings answers a file it wrote in this
/// process from memory.
QSettings::SettingsMap readBack(const QString& path, QSettings::Format format)
{
    static int copies = 0;
    const QString copy = QStringLiteral("%1.read-%2").arg(path).arg(++copies);
    if (!QFile::copy(path, copy))
        return {{"<unreadable>", path}};
    QSettings settings(copy, format);
    QSettings::SettingsMap map;
    for (const QString& key : settings.allKeys())
        map.insert(key, settings.value(key));
    return map;
}

/// Writes `map` with QSettings in `format` into a new file.
void writeWith(const QString& path, QSettings::Format format, const QSettings::SettingsMap& map)
{
    QSettings settings(path, format);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.sync();
    ASSERT_EQ(settings.status(), QSettings::NoError);
}

struct Sample
{
    const char* what;
    QSettings::SettingsMap map;
};

const Sample samples[] = {
    {"strings",
     {{"plain", "text"},
      {"spaces", " leading and trailing "},
      {"separators", "a;b,c=d"},
      {"quotes", "say \"hi\" \\ back"},
      {"controls", QString("tab\there\nline\rbell\a")},
      {"unicode", QString::fromUtf8("Grüße 日本 \xF0\x9F\x98\x80")},
      {"at", "@home"},
      {"empty", ""},
      {"hexAfterEscape", QString("\x01" "ab")},
      {"nul", QString::fromLatin1("a\0" "7b", 4)}}},
    {"numbers and truths",
     {{"int", 42}, {"negative", -7}, {"bool", true}, {"double", 0.1}, {"float", 1.5f}, {"big", qlonglong(1) << 40}, {"uint", 7u}}},
    {"lists",
     {{"none", QStringList()},
      {"one", QStringList{"one"}},
      {"several", QStringList{"a", "b,c", " d "}},
      {"at", QStringList{"@x", "y"}},
      {"variants", QVariantList{1, "two"}},
      {"noVariants", QVariantList()}}},
    {"other types",
     {{"bytes", QByteArray("\x00\x01\xff" "bytes", 9)},
      {"rect", QRect(1, 2, 30, 40)},
      {"size", QSize(640, 480)},
      {"point", QPoint(-3, 4)},
      {"when", QDateTime(QDate(2024, 3, 1), QTime(12, 30), Qt::UTC)},
      {"map", QVariantMap{{"a", 1}, {"b", "two"}}},
      {"nested", QVariantList{QVariantList{1, QStringList{"a", "b"}}, QVariantMap{{"k", QVariantHash{{"h", 2.5}}}}}}}},
    {"keys and sections",
     {{"top", 1},
      {"core/importFolder", "/home/user/Documents/Lumeris"},
      {"core/units/system", "metric"},
      {"general/x", "y"},
      {"my group/my key", "spaced"},
      {QString::fromUtf8("clé/été"), "accents"},
      {"100%/a", "percent"},
      {"LeftBar/expanded", true}}},
};

class IniSettingsFormatTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

// The text is QSettings' own: the same bytes for a new file, and each reads
// the other's files to the same values.
TEST_F(IniSettingsFormatTest, WritesAndReadsTheTextOfQtsIniFormat)
{
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.what);
        const QString qts = path(QString("qt-%1.ini").arg(sample.what));
        writeWith(qts, QSettings::IniFormat, sample.map);
        const QByteArray qtText = readFile(qts);
        EXPECT_EQ(IniSettingsFormat::toText(sample.map), qtText);
        const QSettings::SettingsMap qtRead = readBack(qts, QSettings::IniFormat);
        EXPECT_EQ(IniSettingsFormat::fromText(qtText), qtRead);

        const QString ours = path(QString("ours-%1.conf").arg(sample.what));
        writeWith(ours, IniSettingsFormat::format(), sample.map);
        EXPECT_EQ(readFile(ours), qtText);
        EXPECT_EQ(readBack(ours, QSettings::IniFormat), qtRead);
        EXPECT_EQ(readBack(qts, IniSettingsFormat::format()), qtRead);
    }
}

// Files edited by hand: comments, blanks, quotes, escapes, continued lines
// and lines that are not settings read as QSettings reads them.
TEST_F(IniSettingsFormatTest, ReadsHandEditedFilesAsQtDoes)
{
    const QByteArray text = "\xef\xbb\xbf; written by hand\n"
                            "\n"
                            "[General]\n"
                            "  plain = value with trailing blanks   \n"
                            "quoted=\" keep  \"  \n"
                            "list=a, b , \"c,d\"\n"
                            "continued=first\\\n"
                            " second\n"
                            "escaped=\\x41\\101\\n\\q\n"
                            "commented=value ; the rest is a comment\n"
                            "crlf=yes\r\n"
                            "[Section%20One]\n"
                            "key\\sub=1\n"
                            "%U00E9t%E9=accents\n"
                            "[%General]\n"
                            "x=y\n"
                            "not a setting\n"
                            "[unterminated\n"
                            "k=v\n"
                            "empty=\n"
                            "unicode=\xE6\x97\xA5\xE6\x9C\xAC\n";
    writeFile(path("hand.ini"), text);
    EXPECT_EQ(IniSettingsFormat::fromText(text), readBack(path("hand.ini"), QSettings::IniFormat));
}

// A disk that fills up while the file is written (here the process's
// file-size limit, the same failure as a full disk): QSettings' own writer
// leaves a cut or empty file and says nothing; this format fails the write,
// keeps the old file and says why.
TEST_F(IniSettingsFormatTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    const QString file = path("Lumeris.conf");
    writeWith(file, IniSettingsFormat::format(), {{"news/lastRead", "2024-01-01"}, {"LeftBar/expanded", true}});
    const QByteArray old = readFile(file);

    veldratest::LogCapture log;
    QSettings::Status status = QSettings::NoError;
    {
        // Room for QSettings' lock file, not for the settings.
        korv::testing::FileSizeLimit full(200);
        ASSERT_TRUE(full.isActive());
        QSettings settings(file, IniSettingsFormat::format());
        settings.setValue("news/lastRead", QString(400, 'x'));
        settings.sync();
        status = settings.status();
    }
    EXPECT_EQ(status, QSettings::AccessError);
    EXPECT_EQ(readFile(file), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Lumeris.conf"}));
    const auto warnings = log.find(QtWarningMsg, "Could not write the settings file");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().text.contains(file));
    EXPECT_TRUE(warnings.first().text.endsWith(qt_error_string(EFBIG))) << qPrintable(warnings.first().text);
}

// QSettings() and Qt Labs Settings then keep "<application>.conf" as before.
TEST_F(IniSettingsFormatTest, IsTheDefaultFormatOnceMadeSo)
{
    korv::testing::TemporarySettings temporary("IniSettingsFormatTest");
    ASSERT_TRUE(temporary.isValid());
    const QSettings::Format previous = QSettings::defaultFormat();
    IniSettingsFormat::makeDefault();
    {
        QSettings settings;
        EXPECT_EQ(settings.format(), IniSettingsFormat::format());
        EXPECT_EQ(settings.fileName(), temporary.path() + "/VeldraTests/IniSettingsFormatTest.conf");
        settings.setValue("LeftBar/expanded", true);
    }
    QSettings::setDefaultFormat(previous);
    EXPECT_EQ(readBack(temporary.path() + "/VeldraTests/IniSettingsFormatTest.conf", QSettings::NativeFormat),
              QSettings::SettingsMap({{"LeftBar/expanded", "true"}}));
}

namespace {

/// `bytes` as a settings file writes them inside "@Variant(...)".
QByteArray escapedBytes(const QByteArray& bytes)
{
    QByteArray text;
    for (const char c : bytes)
        text += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return text;
}

/// Type ids as a "@Variant" value's data stream (Qt 4's) numbers them.
enum StreamType : quint32 { VariantMap = 8, VariantList = 9, StringList = 11, ByteArrayList = 49 };

QByteArray countedList(StreamType type, quint32 count)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << quint32(type) << count;
    return bytes;
}

QByteArray nestedLists(int depth)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int i = 0; i < depth; ++i)
        stream << quint32(VariantList) << quint32(1);
    stream << quint32(QMetaType::Int) << qint32(7);
    return bytes;
}

} // namespace

// A "@Variant" value holds a data stream, and Qt's reader believes the counts
// in it: a list that says it holds two billion items has room made for them
// before the first is read (42 GB for the 13 bytes a fuzzer found), and lists
// nested without end are followed until the stack runs out. Such a value is
// refused with a warning; the rest of the file is read.
TEST_F(IniSettingsFormatTest, VariantsThatCountMoreThanTheyHoldAreRefused)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"the fuzzer's find: a string list of 1.9 billion", QByteArray(R"(\0\0\0\void\0\x95\0\x7f\xff\xff\xff)")},
        {"a variant list of 2 billion", escapedBytes(countedList(VariantList, 0x7fffffff))},
        {"a map of 4 billion pairs", escapedBytes(countedList(VariantMap, 0xffffffff))},
        {"a byte-array list of 4 billion", escapedBytes(countedList(ByteArrayList, 0xffffffff))},
        {"lists 50,000 deep", escapedBytes(nestedLists(50000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        veldratest::LogCapture log;
        const QSettings::SettingsMap map =
            IniSettingsFormat::fromText("[General]\nradiationUnit=@Variant(" + c.bytes + ")\nafter=kept\n");
        EXPECT_FALSE(map.value("radiationUnit").isValid()) << qPrintable(map.value("radiationUnit").typeName());
        EXPECT_EQ(map.value("after"), QVariant("kept"));
        EXPECT_EQ(log.find(QtWarningMsg, "A setting's value was not read").size(), 1);
    }
    // What a list may hold is still read, nested a little.
    QVariant nested = 7;
    for (int depth = 0; depth < 8; ++depth)
        nested = QVariant(QVariantList{nested});
    EXPECT_EQ(IniSettingsFormat::fromText("x=@Variant(" + escapedBytes(nestedLists(8)) + ")").value("x"), nested);
}

// A broken file may hold lines of any length: a warning shows the start of
// a line it cannot read, and how long it is, never the whole line.
TEST_F(IniSettingsFormatTest, ALineThatCannotBeReadIsLoggedByItsStart)
{
    const QByteArray longLine(100000, 'x');
    veldratest::LogCapture log;
    const QSettings::SettingsMap map =
        IniSettingsFormat::fromText("[" + longLine + "\n" + longLine + "\n[core]\na=1\n" + QByteArray(100000, '\0'));
    EXPECT_EQ(map.value("core/a"), QVariant("1"));
    const auto warnings = log.find(QtWarningMsg, QString());
    ASSERT_EQ(warnings.size(), 3) << qPrintable(log.texts().join('\n').left(2000));
    for (const auto& warning : warnings) {
        EXPECT_LE(warning.text.size(), 300) << qPrintable(warning.text.left(2000));
        EXPECT_TRUE(warning.text.contains("100000 bytes") || warning.text.contains("100001 bytes"))
            << qPrintable(warning.text.left(2000));
    }
}

// Settings are a few kilobytes: a file larger than 1 MiB is not read (its
// keys are not taken, QSettings reports a format error), with a warning
// that names it.
TEST_F(IniSettingsFormatTest, AFileLargerThanSettingsAreIsNotRead)
{
    const QString file = path("Lumeris.conf");
    writeFile(file, "[cloud]\nkey=value\n" + QByteArray(1 << 20, ';'));
    veldratest::LogCapture log;
    QSettings settings(file, IniSettingsFormat::format());
    EXPECT_FALSE(settings.contains("cloud/key"));
    EXPECT_EQ(settings.status(), QSettings::FormatError);
    const auto warnings = log.find(QtWarningMsg, QString());
    ASSERT_EQ(warnings.size(), 1) << qPrintable(log.texts().join('\n').left(2000));
    EXPECT_TRUE(warnings.first().text.contains(file)) << qPrintable(warnings.first().text.left(2000));

    // One just under the bound is read.
    writeFile(path("fits.conf"), "[cloud]\nkey=value\n" + QByteArray((1 << 20) - 18, ';'));
    EXPECT_EQ(QSettings(path("fits.conf"), IniSettingsFormat::format()).value("cloud/key"), QVariant("value"));
}

// QSettings' save file goes through a link and is renamed over whatever the
// link leads to. Written in this format, a settings file that is a link to a
// device is refused: the device node stays as it was, and nothing is left
// beside either.
TEST(IniSettingsFormatFile, OnlyARegularFileIsWritten)
{
    using veldratest::Hostile;
    veldratest::expectOwnFileLeftAsItIs(QStringLiteral("Lumeris.conf"), {Hostile::DeviceLink},
                                        [](const QString& file) {
                                            QSettings settings(file, IniSettingsFormat::format());
                                            settings.setValue("cloud/key", "secret");
                                            settings.sync();
                                            EXPECT_EQ(settings.status(), QSettings::AccessError);
                                        });
}

// A link to a regular file is written in place: the file it leads to is
// replaced whole, the link stays.
TEST(IniSettingsFormatFile, ALinkToARegularFileIsWrittenInPlace)
{
    veldratest::expectLinkedOwnFileWrittenInPlace(QStringLiteral("Lumeris.conf"), [](const QString& file) {
        QSettings settings(file, IniSettingsFormat::format());
        settings.setValue("cloud/key", "value");
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
        return IniSettingsFormat::toText({{QStringLiteral("cloud/key"), QStringLiteral("value")}});
    });
}
