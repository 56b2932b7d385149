/*
 * Builds a small tree of folders and links in a temporary place and asks PathGuard which paths lie
 * inside one of its folders. A path can be refused for its text alone, such as a relative path or
 * one with dot segments, or for where a link on it leads. The same question is then put for a list
 * of folders.
 */
#include <ingest/PathGuard.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using korv::PathGuard;

// What outside data names stays inside its folder only when neither its
// text nor a link leads out.
TEST(PathGuardTest, InsideOnlyWithoutLeavingTheFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("folder/sub"));
    ASSERT_TRUE(root.mkpath("folder-twin"));
    ASSERT_TRUE(root.mkpath("outside"));
    QFile(root.filePath("outside/secret")).open(QIODevice::WriteOnly);
    QFile(root.filePath("folder/sub/file")).open(QIODevice::WriteOnly);
    // QFile::link() is called on the target and takes the link's own path second.
    ASSERT_TRUE(QFile::link(root.filePath("outside"), root.filePath("folder/out-link")));
    ASSERT_TRUE(QFile::link(root.filePath("folder/sub"), root.filePath("folder/in-link")));
    // Nothing is ever made at "nowhere". A link without a target is refused, while a plain path
    // that does not exist yet is accepted.
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), root.filePath("folder/dangling")));
    const QString folder = root.filePath("folder");

    struct Case
    {
        const char* name;
        QString path;
        bool inside;
    };
    // "folder-twin/file" starts with the same characters as the folder, so comparing bare prefixes
    // would let it in.
    const Case cases[] = {
        {"file below", root.filePath("folder/sub/file"), true},
        {"not yet existing below", root.filePath("folder/sub/new/file"), true},
        {"link staying inside", root.filePath("folder/in-link/file"), true},
        {"the folder itself", folder, false},
        {"dot-dot back in", root.filePath("folder/sub/../sub/file"), false},
        {"dot-dot out", folder + "/../outside/secret", false},
        {"dot segment", folder + "/./sub/file", false},
        {"sibling sharing the prefix", root.filePath("folder-twin/file"), false},
        {"link leading out", root.filePath("folder/out-link/secret"), false},
        {"dangling link", root.filePath("folder/dangling"), false},
        {"relative", QStringLiteral("folder/sub/file"), false},
        {"empty", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PathGuard::isInside(c.path, folder), c.inside);
    }
    EXPECT_TRUE(PathGuard::isInsideAny(root.filePath("outside/secret"), {QString(), folder, root.filePath("outside")}));
    // The empty entry matches nothing, and without "outside" in the list the same path is refused.
    EXPECT_FALSE(PathGuard::isInsideAny(root.filePath("outside/secret"), {QString(), folder}));
}
