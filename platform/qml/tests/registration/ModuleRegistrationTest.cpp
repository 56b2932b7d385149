// Each QML module of bin/plugins against what it registers (through its
// plug-in, or its qmldir): every document a registration names exists and
// every qmldir type resolves, and every document in the folders the module
// registers from is registered. A document left out of the registration, or
// a registration of a file that is not there, fails.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

#include <private/qqmlmetatype_p.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Module
{
    const char* name;
    /// The QML text that makes the module known (a private module needs
    /// its public one imported first).
    const char* imports;
};

void PrintTo(const Module& module, std::ostream* os)
{
    *os << module.name;
}

/// The file a registered document is read from: ":/x" for "qrc:/x", the
/// local path for "file:".
QString documentFile(const QUrl& url)
{
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.toLocalFile();
}

struct QmldirEntry
{
    QString type;
    QString file;
    bool internal;
};

/// The type entries of a module's qmldir ("Name 1.0 File.qml",
/// "singleton Name 1.0 File.qml", "internal Name File.qml"), each file given
/// as a path in the module's folder.
QList<QmldirEntry> qmldirEntries(const QString& folder)
{
    QList<QmldirEntry> entries;
    QFile qmldir(QDir(folder).filePath(QStringLiteral("qmldir")));
    if (!qmldir.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!qmldir.atEnd()) {
        QStringList words = QString::fromUtf8(qmldir.readLine()).simplified().split(QLatin1Char(' '));
        const bool internal = words.value(0) == QLatin1String("internal");
        if (internal || words.value(0) == QLatin1String("singleton"))
            words.removeFirst();
        if (words.size() == (internal ? 2 : 3) && words.last().endsWith(QLatin1String(".qml")))
            entries.append({words.first(), QDir(folder).filePath(words.last()), internal});
    }
    return entries;
}

class ModuleRegistrationTest : public ::testing::TestWithParam<Module>
{
};

TEST_P(ModuleRegistrationTest, DocumentsMatchRegistrations)
{
    const Module module = GetParam();
    const QString name = QString::fromLatin1(module.name);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELDRA_PLUGINS_DIR));
    QQmlComponent component(&engine);
    component.setData(QByteArray(module.imports) + "\nimport QtQml\nQtObject {}\n", QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();

    // What the plug-in registered in the type registry.
    QSet<QString> registered;
    int types = 0;
    for (const QQmlType& type : QQmlMetaType::qmlAllTypes()) {
        if (type.module() != name)
            continue;
        ++types;
        if (type.sourceUrl().isEmpty())
            continue;
        const QString file = documentFile(type.sourceUrl());
        EXPECT_TRUE(QFileInfo::exists(file))
            << type.elementName().toStdString() << " is registered from " << file.toStdString() << ", which is missing";
        registered.insert(file);
    }
    // What the module's own qmldir registers; each public type resolves.
    const QString ownFolder = QDir(QStringLiteral(VELDRA_PLUGINS_DIR)).filePath(name);
    for (const QmldirEntry& entry : qmldirEntries(ownFolder)) {
        ++types;
        EXPECT_TRUE(QFileInfo::exists(entry.file)) << entry.type.toStdString() << " is registered from "
                                                  << entry.file.toStdString() << ", which is missing";
        registered.insert(entry.file);
        if (entry.internal)
            continue;
        QQmlComponent type(&engine);
        type.setData(QByteArray(module.imports) + "\n" + entry.type.toUtf8() + " {}\n", QUrl());
        EXPECT_TRUE(type.isReady()) << entry.type.toStdString() << ": " << type.errorString().toStdString();
    }
    ASSERT_GT(types, 0) << "the module registers nothing";

    // The folders the module's documents come from.
    QSet<QString> folders;
    for (const QString& file : registered)
        folders.insert(QFileInfo(file).path());
    // A private module shares its public module's folder: both modules'
    // documents count as registered there.
    const QString family = name.section(QLatin1Char('.'), 0, 0);
    for (const QQmlType& type : QQmlMetaType::qmlAllTypes()) {
        if (type.module() != name && type.module().section(QLatin1Char('.'), 0, 0) == family && !type.sourceUrl().isEmpty())
            registered.insert(documentFile(type.sourceUrl()));
    }

    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.qml")}, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            EXPECT_TRUE(registered.contains(file)) << file.toStdString() << " is not registered by " << module.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleRegistrationTest,
                         ::testing::Values(Module{"Control", "import Control 1.0"},
                                           Module{"Notifications", "import Notifications 1.0"},
                                           Module{"Notifications.impl", "import Notifications 1.0\nimport Notifications.impl 1.0"},
                                           Module{"Effects", "import Effects 1.0"},
                                           Module{"Color", "import Color 1.0"},
                                           Module{"Panel", "import Panel 1.0"},
                                           Module{"Window", "import Window 1.0"},
                                           Module{"Settings", "import Settings 1.0"},
                                           Module{"Settings.impl", "import Settings 1.0\nimport Settings.impl 1.0"},
                                           Module{"Viewer", "import Viewer 1.0"},
                                           Module{"Videodeck", "import Videodeck 1.0"}),
                         [](const ::testing::TestParamInfo<Module>& info) {
                             return QString::fromLatin1(info.param.name).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
                         });

} // namespace
