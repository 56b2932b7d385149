#pragma once

#include <veldratest/HostileFiles.h>
#include <veldratest/LogCapture.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>

namespace veldratest {

/// The program's own files (its settings, its stores) are used only as
/// regular files. For each kind, makes that thing, in a fresh folder, where
/// the file `name` belongs (a link leads into a folder beside, "outside"),
/// runs `use` with the file's path (`use` makes the reader read and write it
/// and checks what the reader answers), then checks that the reader left
/// everything as it was: what stands at the path and where a link leads,
/// what the file's folder and the outside folder hold (nothing made beside
/// either), that a pipe was never opened, and that `warnings` warnings (one,
/// unless the reader leaves it to its caller to say why) named the file. A
/// kind that cannot be made here (a device node, where the test may make
/// none) is left out with a note.
template <typename Use>
void expectOwnFileLeftAsItIs(const QString& name, std::initializer_list<Hostile> kinds, Use&& use, int warnings = 1)
{
    for (const Hostile kind : kinds) {
        SCOPED_TRACE(hostileName(kind));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString folder = home.filePath(QStringLiteral("own"));
        const QString outside = home.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(outside));
        const QString file = QDir(folder).filePath(name);
        if (!makeHostile(file, kind, outside)) {
            ASSERT_EQ(kind, Hostile::DeviceLink) << "cannot be made";
            std::cout << "No device node can be made here: its case is left out" << std::endl;
            continue;
        }
        const auto state = [&] {
            return (describe(file) + " / " + describe(folder) + " / " + describe(outside)).toStdString();
        };
        const std::string before = state();
        LogCapture log;
        {
            std::unique_ptr<PipeWatch> watch;
            if (kind == Hostile::Pipe)
                watch = std::make_unique<PipeWatch>(file);
            use(file);
            if (watch) {
                EXPECT_FALSE(watch->opened()) << "the pipe was opened";
            }
        }
        EXPECT_EQ(state(), before);
        int naming = 0;
        for (const LogCapture::Entry& warning : log.find(QtWarningMsg, QString()))
            naming += warning.text.contains(file) ? 1 : 0;
        EXPECT_EQ(naming, warnings) << qPrintable(log.texts().join(QLatin1Char('\n')).left(4000));
    }
}

} // namespace veldratest
