/*
 * Runs downloader tests against a local store: a Python stub process serves a temporary folder,
 * and the settings written here point the downloader at that process. startStore launches the stub
 * and then stores its address with the same credentials it was given, so both sides agree. putFile
 * fills the folder that the stub received as its root.
 */
#pragma once

#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace korv::test {

/// A file store stub (filestore_stub.py) serving a temporary folder, with the
/// application's settings kept in a temporary folder of their own.
class FileStoreFixture : public ::testing::Test
{
protected:
    static constexpr const char* user = "uploader";
    // The @ and the colon are delimiters in a URL's user information, so a password pasted there
    // unescaped would be split wrongly.
    static constexpr const char* password = "p@ss:word";
    static constexpr const char* account = "veldraacct";
    static constexpr const char* share = "modules";
    /// Base64 of a 32-byte key.
    static constexpr const char* key = "c2VjcmV0LWtleS1mb3ItdGhlLXNoYXJlLTAxMjM0NTY=";

    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        ASSERT_TRUE(m_root.isValid());
    }

    void startStore(const QString& mode)
    {
        m_peer = std::make_unique<testing::PythonPeer>(
            QStringLiteral(UPDATER_TESTS_DIR "/filestore_stub.py"),
            QStringList{"--root", m_root.path(), "--mode", mode, "--user", user, "--password", password,
                        "--account", account, "--share", share, "--key", key});
        // A failed ASSERT returns from this function alone: the settings stay unwritten, and the
        // calling test goes on unless it checks HasFatalFailure().
        ASSERT_TRUE(m_peer->start()) << qPrintable(m_peer->errorString());
        QSettings settings;
        // Any mode other than "artifactory" gets the Azure settings.
        if (mode == QLatin1String("artifactory")) {
            settings.setValue("cloud/artifactory/url", m_peer->url(QString()).toString());
            settings.setValue("cloud/artifactory/user", user);
            settings.setValue("cloud/artifactory/password", password);
        } else {
            settings.setValue("cloud/azure/serviceUrl", m_peer->url(QString()).toString());
            settings.setValue("cloud/azure/account", account);
            settings.setValue("cloud/azure/share", share);
            settings.setValue("cloud/azure/key", key);
        }
    }

    /// Puts a file into the store under its relative path (below the
    /// repository for Artifactory, the share for Azure).
    void putFile(const QString& relativePath, const QByteArray& content)
    {
        const QString path = QDir(m_root.path()).filePath(relativePath);
        // For "a/b/c.bin" this makes a/b first, as QFile does not create folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // Members are destroyed in reverse order, so the stub goes before the folder it serves and the
    // temporary settings go last.
    testing::TemporarySettings m_settings{QStringLiteral("updater")};
    QTemporaryDir m_root;
    QNetworkAccessManager m_manager;
    std::unique_ptr<testing::PythonPeer> m_peer;
};

} // namespace korv::test
