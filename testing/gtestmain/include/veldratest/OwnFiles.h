#pragma once

#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>

namespace veldratest {

namespace ownfiles_p {

/// Makes `kind` at `file` as `makeHostile` does (a link's target in
/// `outside`). Where no device node can be made (not root, or inside a user
/// namespace), a link to a named pipe of the test's own stands in for the
/// link to a device, as the other tests fall back: both lead to something a
/// reader must refuse without opening it. Says which case ran when it falls
/// back. `pipe` receives the pipe a reader must never open (the thing itself,
/// or where the link leads), empty when none. False when nothing could be
/// made.
inline bool makeStandIn(const QString& file, Hostile kind, const QString& outside, QString& pipe)
{
    pipe.clear();
    if (makeHostile(file, kind, outside)) {
        if (kind == Hostile::Pipe)
            pipe = file;
        return true;
    }
    if (kind != Hostile::DeviceLink)
        return false;
    const QString target = linkTarget(file, outside);
    if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !makeHostile(target, Hostile::Pipe)
        || !QFile::link(target, file))
        return false;
    pipe = target;
    std::cout << hostileName(kind) << ": no device node can be made here, a link to a named pipe stands in for it"
              << std::endl;
    return true;
}

/// One run of the checks of `expectOwnFileLeftAsItIs` for each kind: in a
/// fresh folder, `prepare` makes what the reader finds there before (with
/// the folder's path), the kind stands at `name`, and `use` runs with the
/// path of `used`. With `onlyThese`, no warning but those naming the file
/// may be given.
template <typename Prepare, typename Use>
void expectLeftAsItIs(const QString& used, const QString& name, std::initializer_list<Hostile> kinds,
                      Prepare&& prepare, Use&& use, int warnings, bool onlyThese = false)
{
    for (const Hostile kind : kinds) {
        SCOPED_TRACE(name.toStdString() + ": " + hostileName(kind));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString folder = home.filePath(QStringLiteral("own"));
        const QString outside = home.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside));
        prepare(folder);
        if (::testing::Test::HasFatalFailure())
            return;
        const QString file = QDir(folder).filePath(name);
        QString pipe;
        ASSERT_TRUE(makeStandIn(file, kind, outside, pipe)) << "cannot be made";
        const auto state = [&] {
            return (describe(file) + " / " + describe(folder) + " / " + describe(outside)).toStdString();
        };
        const std::string before = state();
        LogCapture log;
        {
            std::unique_ptr<PipeWatch> watch;
            if (!pipe.isEmpty())
                watch = std::make_unique<PipeWatch>(pipe);
            use(QDir(folder).filePath(used));
            if (watch) {
                EXPECT_FALSE(watch->opened()) << "the pipe was opened";
            }
        }
        EXPECT_EQ(state(), before);
        int naming = 0;
        const QList<LogCapture::Entry> given = log.find(QtWarningMsg, QString());
        for (const LogCapture::Entry& warning : given)
            naming += warning.text.contains(file) ? 1 : 0;
        EXPECT_EQ(naming, warnings) << qPrintable(log.texts().join(QLatin1Char('\n')).left(4000));
        if (onlyThese) {
            EXPECT_EQ(given.size(), naming) << qPrintable(log.texts().join(QLatin1Char('\n')).left(4000));
        }
    }
}

} // namespace ownfiles_p

/// The program's own files (its settings, its stores) are used only as
/// regular files. For each kind, makes that thing, in a fresh folder, where
/// the file `name` belongs (a link leads into a folder beside, "outside"),
/// runs `use` with the file's path (`use` makes the reader read and write it
/// and checks what the reader answers), then checks that the reader left
/// everything as it was: what stands at the path and where a link leads,
/// what the file's folder and the outside folder hold (nothing made beside
/// either), that a pipe was never opened, and that `warnings` warnings (one,
/// unless the reader leaves it to its caller to say why) named the file.
/// Where no device node can be made, a link to a named pipe stands in for
/// the link to a device (and the test says so).
template <typename Use>
void expectOwnFileLeftAsItIs(const QString& name, std::initializer_list<Hostile> kinds, Use&& use, int warnings = 1)
{
    ownfiles_p::expectLeftAsItIs(name, name, kinds, [](const QString&) {}, use, warnings);
}

/// A file of the program's own kept as a symbolic link to a regular file
/// elsewhere (as dotfile managers keep them) is used through the link: in a
/// fresh folder, makes `name` a link to a file in a folder beside
/// ("outside", holding `OutsideFileText`), runs `use` with the link's path
/// (`use` reads and writes through it, and answers what the file it leads
/// to must then hold), and checks that the link still leads to the same
/// file, which is a regular file holding that and keeping its mode, and that
/// nothing is left beside either (no save file, no lock file).
template <typename Use>
void expectLinkedOwnFileWrittenInPlace(const QString& name, Use&& use)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.filePath(QStringLiteral("own"));
    const QString outside = home.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside));
    const QString file = QDir(folder).filePath(name);
    ASSERT_TRUE(makeHostile(file, Hostile::OutsideFileLink, outside));
    const QString target = linkTarget(file, outside);
    const QFileDevice::Permissions mode = QFile::permissions(target);
    const QByteArray expected = use(file);
    EXPECT_EQ(QFile::symLinkTarget(file), target);
    EXPECT_TRUE(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_EQ(QFile::permissions(target), mode);
    const auto entries = [](const QString& path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(entries(folder), QStringList{name});
    EXPECT_EQ(entries(outside), QStringList{QFileInfo(target).fileName()});
}

/// A store that holds no database (a sparse file of 1 GiB, all zeros, as a
/// disk that lost it leaves it) is said, naming it, by `warnings` warnings
/// (one, unless the store leaves it to its caller) and by no other, and is
/// left as it is; `use` runs with its path and uses it as the program does.
template <typename Use>
void expectNoDatabaseToldOnce(const QString& name, Use&& use, int warnings = 1)
{
    ownfiles_p::expectLeftAsItIs(name, name, {Hostile::Huge}, [](const QString&) {}, use, warnings, true);
}

/// What SQLite may open, make or remove beside a store: its rollback
/// journal, its write-ahead log and that log's shared-memory index.
inline const char* const DatabaseCompanions[] = {"-journal", "-wal", "-shm"};

/// The files SQLite keeps beside a store are the store's as well. For each
/// of them and each kind (a pipe, a link to a device, a link to a file
/// outside, a link that leads nowhere, a folder), makes a store `name` that
/// holds a table and a row (written by the sqlite3 command, as a run leaves
/// it: SQLite looks for a journal to roll back only beside a store that is
/// not empty), that thing beside it, and runs `use` with the store's path;
/// then checks, as `expectOwnFileLeftAsItIs` does, that the store, the thing
/// beside it and both folders are as they were, that a pipe was never
/// opened, and that `warnings` warnings named the file beside the store.
template <typename Use>
void expectDatabaseCompanionsLeftAsTheyAre(const QString& name, Use&& use, int warnings = 1)
{
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(sqlite.isEmpty()) << "the sqlite3 command is not installed";
    const auto makeStore = [&](const QString& folder) {
        QProcess tool;
        tool.start(sqlite, {QDir(folder).filePath(name), QStringLiteral("CREATE TABLE kept (x); INSERT INTO kept VALUES (1);")});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    };
    for (const char* companion : DatabaseCompanions) {
        ownfiles_p::expectLeftAsItIs(name, name + QLatin1String(companion),
                                     {Hostile::Pipe, Hostile::DeviceLink, Hostile::OutsideFileLink,
                                      Hostile::DanglingLink, Hostile::Folder},
                                     makeStore, use, warnings);
    }
}

} // namespace veldratest
