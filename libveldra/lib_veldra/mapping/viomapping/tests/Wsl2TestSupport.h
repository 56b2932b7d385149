#pragma once

#include <wsl2/Wsl2MapperUtils.h>
#include <wsl2/Wsl2Waits.h>
#include <wslfakes/FakeWsl.h>

#include <coretools/SystemInfo.h>
#include <peers/PythonPeer.h>
#include <peers/TemporarySettings.h>
#include <processrunner/ProcessRunner.h>
#include <veldratest/LogCapture.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace korv::test {

/// The environment of a WSL 2 test: the fake "wsl" and "cmd.exe" first on
/// PATH, a Windows version (10.0.19045 unless the test sets another), and
/// a home, data, configuration and temporary folder of the test's own.
/// Variables and waits are restored afterwards.
class Wsl2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fake.isValid());
        ASSERT_TRUE(m_home.isValid());
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TMPDIR",
                                 korv::SystemInfo::windowsVersionVariable})
            m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        const QDir home(m_home.path());
        for (const char* folder : {"data", "config", "cache", "tmp"})
            home.mkpath(folder);
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        qputenv("TMPDIR", QFile::encodeName(home.filePath("tmp")));
        setWindowsVersion("10.0.19045");
    }

    void TearDown() override
    {
        korv::Wsl2Waits::restoreDefaults();
        for (const auto& [name, value] : m_saved) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }

    static void setWindowsVersion(const QByteArray& version)
    {
        qputenv(korv::SystemInfo::windowsVersionVariable, version);
    }

    QString homePath(const QString& relative) const { return QDir(m_home.path()).filePath(relative); }

    korv::testing::FakeWsl m_fake;
    QTemporaryDir m_home;

private:
    QList<std::pair<const char*, QByteArray>> m_saved;
};

/// A WSL 2 test with the back end's file store: the loopback Azure-like
/// store of the updater's tests (Shared Key checked with Python's hmac),
/// configured in the application's settings, and the pause before an
/// installation shortened to 300 ms.
class Wsl2StoreTest : public Wsl2Test
{
protected:
    // Values of the loopback file store only.
    static constexpr const char* account = "veldraacct";
    static constexpr const char* share = "modules";
    static constexpr const char* key = "c2VjcmV0LWtleS1mb3ItdGhlLXNoYXJlLTAxMjM0NTY=";

    void SetUp() override
    {
        Wsl2Test::SetUp();
        ASSERT_TRUE(m_settings.isValid());
        ASSERT_TRUE(m_store.isValid());
        m_peer = std::make_unique<korv::testing::PythonPeer>(
            QStringLiteral(UPDATER_TESTS_DIR "/filestore_stub.py"),
            QStringList{"--root", m_store.path(), "--mode", "azure", "--account", account, "--share", share, "--key",
                        key});
        ASSERT_TRUE(m_peer->start()) << qPrintable(m_peer->errorString());
        QSettings settings;
        settings.setValue("cloud/azure/serviceUrl", m_peer->url(QString()).toString());
        settings.setValue("cloud/azure/account", account);
        settings.setValue("cloud/azure/share", share);
        settings.setValue("cloud/azure/key", key);
        korv::Wsl2Waits::setForTests(korv::Wsl2Waits::InstallPause, 300);
    }

    static QByteArray sha256(const QByteArray& content)
    {
        return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
    }

    // A distribution image holding the back end's folder, as GNU tar makes it.
    static QByteArray backendImage(const QString& version)
    {
        QTemporaryDir tree;
        QDir(tree.path()).mkpath("root/trackforge");
        QFile script(QDir(tree.path()).filePath("root/trackforge/trackforge-server.sh"));
        if (!script.open(QIODevice::WriteOnly))
            return QByteArray();
        script.write("#!/bin/bash\necho \"back end " + version.toUtf8() + " on $*\"\nexec sleep 60\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString tar = QDir(tree.path()).filePath("image.tar");
        korv::ProcessRunner::run("tar", {"-cf", tar, "-C", tree.path(), "root"});
        QFile image(tar);
        return image.open(QIODevice::ReadOnly) ? image.readAll() : QByteArray();
    }

    void putFile(const QString& relativePath, const QByteArray& content)
    {
        const QString path = QDir(m_store.path()).filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }

    // The manifest of the 1.0 line naming a version, and the image under it.
    void publish(const QString& version, const QByteArray& image, const QString& checksum)
    {
        QJsonObject manifest{{"version", version}, {"path", "modules/trackforge/1.0"}, {"notes", QJsonArray{"n"}}};
        if (!checksum.isNull())
            manifest.insert("sha256", checksum);
        putFile("modules/trackforge/1.0/update.json", QJsonDocument(manifest).toJson());
        // The store holds the image of the plain version whatever the manifest says.
        const QString plain = version.section(QRegularExpression("[^0-9.]"), 0, 0);
        putFile(QStringLiteral("modules/trackforge/1.0/%1/trackforge-%1.tar").arg(plain), image);
    }

    // Publishes the image of 1.0.8 under its checksum.
    void publishGoodImage()
    {
        const QByteArray image = backendImage("1.0.8");
        ASSERT_FALSE(image.isEmpty());
        publish("1.0.8", image, sha256(image));
    }

    // An installed version as an earlier update left it.
    void installPrevious(const QString& version)
    {
        m_fake.setRegistered({"Ubuntu", korv::Wsl2MapperUtils::distroFullName(version)});
        const QDir folder(korv::Wsl2MapperUtils::distroFolderPath(version));
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        QFile disk(folder.filePath("ext4.vhdx"));
        ASSERT_TRUE(disk.open(QIODevice::WriteOnly));
    }

    QStringList requestedPaths()
    {
        QStringList paths;
        for (const QJsonObject& record : m_peer->records())
            paths << record.value("path").toString();
        return paths;
    }

    // The messages of the category "viomapping.wsl2".
    static QStringList wsl2Log(const veldratest::LogCapture& capture)
    {
        QStringList texts;
        for (const auto& entry : capture.entries()) {
            if (entry.category == QLatin1String("viomapping.wsl2"))
                texts << entry.text;
        }
        return texts;
    }

    korv::testing::TemporarySettings m_settings{QStringLiteral("wsl2update")};
    QTemporaryDir m_store;
    QNetworkAccessManager m_network;
    std::unique_ptr<korv::testing::PythonPeer> m_peer;
};

} // namespace korv::test
