#pragma once

#include <wsl2/Wsl2Waits.h>
#include <wslfakes/FakeWsl.h>

#include <coretools/SystemInfo.h>

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace korv::test
