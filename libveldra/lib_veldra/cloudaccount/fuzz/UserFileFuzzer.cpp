// libFuzzer target for the user file ("user.dat"): every input is read as
// one. A file that loads gives a valid user (a uid), which is written and
// must load again the same; one that does not load leaves the user as it was.

#include <cloudaccount/UserFile.h>
#include <veldrafuzz/FuzzSupport.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    veldrafuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const veldrafuzz::MemoryFile file("user-file-fuzz");
    static const QTemporaryDir dir;
    if (!file.write(data, size))
        std::abort();
    const korv::User before(QStringLiteral("kept"), QStringLiteral("Kept Name"),
                            korv::Credentials(QStringLiteral("login"), QStringLiteral("secret")));
    korv::User user = before;
    if (!korv::UserFile::load(user, file.path)) {
        if (user.isValid() && user.uid() != before.uid())
            std::abort(); // a file that did not load gave a user anyway
        return 0;
    }
    if (!user.isValid() || user.credentials() != before.credentials())
        std::abort();
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("user.dat"));
    korv::User again;
    if (!korv::UserFile::save(user, copy) || !korv::UserFile::load(again, copy))
        std::abort();
    if (again.uid() != user.uid() || again.name() != user.name() || again.email() != user.email())
        std::abort(); // what was written does not read back the same
    return 0;
}
