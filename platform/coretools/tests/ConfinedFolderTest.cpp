/*
 * Builds a small tree with symbolic links on disk and checks which paths a ConfinedFolder resolves
 * and which it refuses. Each test makes its own Links, whose constructor lays out the tree, and
 * compares answers with paths built from the folder's canonical path. A refusal shows as an empty
 * answer from resolve and false from contains, and the table test holds both to the same verdict.
 */
#include <coretools/ConfinedFolder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korv::ConfinedFolder;

namespace {

/// "folder" beside "outside", with links of every kind in "folder".
struct Links
{
    // Declared first because root, folder and outside are initialised from it in this order; its
    // destructor deletes the tree, so Links must outlive the checks.
    QTemporaryDir dir;
    QDir root{dir.path()};
    QString folder = root.filePath(QStringLiteral("folder"));
    QString outside = root.filePath(QStringLiteral("outside"));

    Links()
    {
        root.mkpath(QStringLiteral("folder/sub/deeper"));
        root.mkpath(QStringLiteral("outside/deep/er"));
        QFile file(QDir(folder).filePath(QStringLiteral("file.txt")));
        file.open(QIODevice::WriteOnly);
        const QDir f(folder);
        const auto link = [&f](const char* name, const QString& target) {
            // A relative target is stored as given, so the system reads it from the folder that
            // holds the link.
            if (!QFile::link(target, f.filePath(QLatin1String(name))))
                ADD_FAILURE() << "no link " << name;
        };
        link("in-link", QStringLiteral("file.txt"));
        link("dangling-in", QStringLiteral("sub/new.txt"));
        link("dangling-out", QDir(outside).filePath(QStringLiteral("new.txt")));
        link("dir-out", outside);
        link("deep", QDir(outside).filePath(QStringLiteral("deep/er")));
        // Since "deep" leads to outside/deep/er, this ends at outside/deep/x; cleaning the text
        // first would give folder/x and hide the escape.
        link("up-through", QStringLiteral("deep/../x"));
        link("inner", QStringLiteral("sub/deeper"));
        link("back", QStringLiteral("inner/../../file.txt"));
        link("loop-a", QStringLiteral("loop-b"));
        link("loop-b", QStringLiteral("loop-a"));
        link("../alias", folder);
    }
};

TEST(ConfinedFolder, FollowsLinksAsTheSystemDoesAndRefusesWhatLeadsOut)
{
    Links links;
    struct Case
    {
        QString path;
        /// Where it leads, relative to the folder; empty when refused.
        QString resolved;
    };
    const Case cases[] = {
        {"file.txt", "file.txt"},
        {"sub/missing/more.txt", "sub/missing/more.txt"},
        {".", "."},
        {"sub/../file.txt", "file.txt"},
        {"in-link", "file.txt"},
        {"dangling-in", "sub/new.txt"},
        {"inner/x.png", "sub/deeper/x.png"},
        // The system goes up from where "inner" leads, not from "back".
        {"back", "file.txt"},
        {"../outside/new.txt", ""},
        {links.outside + "/new.txt", ""},
        {"dangling-out", ""},
        {"dir-out/user.txt", ""},
        {"up-through", ""},
        {"missing/../dir-out/x", ""},
        {"loop-a", ""},
        {"loop-a/x", ""},
        {"", ""},
    };
    const ConfinedFolder folder(links.folder);
    const QDir real(QFileInfo(links.folder).canonicalFilePath());
    for (const Case& c : cases) {
        // cleanPath turns the "." case from "real/." into the folder's own path. A null QString
        // equals an empty one, so either form of refusal matches.
        const QString expected = c.resolved.isEmpty() ? QString() : QDir::cleanPath(real.filePath(c.resolved));
        EXPECT_EQ(folder.resolve(c.path), expected) << qPrintable(c.path);
        EXPECT_EQ(folder.contains(c.path), !expected.isEmpty()) << qPrintable(c.path);
    }
}

TEST(ConfinedFolder, AFolderReachedThroughALinkIsTheSameFolder)
{
    Links links;
    const ConfinedFolder alias(links.root.filePath(QStringLiteral("alias")));
    const QDir real(QFileInfo(links.folder).canonicalFilePath());
    EXPECT_EQ(alias.resolve(QStringLiteral("in-link")), real.filePath(QStringLiteral("file.txt")));
    // An absolute path spelled through the real folder still counts as inside, though this object
    // was built from the alias.
    EXPECT_EQ(alias.resolve(QDir(links.folder).filePath(QStringLiteral("sub"))), real.filePath(QStringLiteral("sub")));
    EXPECT_FALSE(alias.contains(QStringLiteral("dir-out/user.txt")));
    EXPECT_FALSE(alias.contains(QStringLiteral("../outside")));

    // Here the folder itself is a link loop, so even a plain name inside it is refused.
    const ConfinedFolder looping(QDir(links.folder).filePath(QStringLiteral("loop-a")));
    EXPECT_FALSE(looping.contains(QStringLiteral("x")));
}

} // namespace
