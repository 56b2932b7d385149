/*
 * Keeps the signed-in user between runs as a small JSON file. `load` and `save` both check what
 * stands at the path before touching it, and both tell the user through `tellLeftAlone` when
 * something there prevents keeping the login. Other failures are only logged.
 */
#include "cloudaccount/UserFile.h"

#include "cloudaccount/CloudLogging_p.h"

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>
#include <coretools/WholeFileWriter.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <limits>

namespace korv {

namespace {

// A free function has no `tr`, so the translation context is named by hand. `why` completes the
// sentence and is shown as it comes.
void tellLeftAlone(const QString& why)
{
    OwnFileNotices::tell(QCoreApplication::translate("korv::UserFile",
                                                     "The signed-in user is not kept: %1. Log in at each start.")
                             .arg(why));
}

} // namespace

bool UserFile::load(User& user, const QString& path)
{
    QByteArray bytes;
    QString why;
    if (!RegularFile::read(path, MaxFileSize, bytes, &why)) {
        qCWarning(lcUserLogin).noquote() << "Cannot load user from file:" << path << "-" << why;
        // Missing before the first login; anything else standing there is
        // told to the user.
        const QFileInfo there(path);
        // `exists()` follows links and answers false for one that leads nowhere, so `isSymLink()`
        // is asked as well.
        if (there.exists() || there.isSymLink())
            tellLeftAlone(why);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcUserLogin) << "User file corrupted:" << path;
        return false;
    }
    // JSON whose root is not an object, such as an array, gives an empty object here: the three
    // texts become empty and the answer is false. A uid stored as a number also reads as empty.
    const QJsonObject object = document.object();
    user.setUid(object.value(QStringLiteral("uid")).toString());
    user.setName(object.value(QStringLiteral("name")).toString());
    user.setEmail(object.value(QStringLiteral("email")).toString());
    return user.isValid();
}

bool UserFile::save(const User& user, const QString& path)
{
    const QJsonObject object{{QStringLiteral("email"), user.email()},
                             {QStringLiteral("name"), user.name()},
                             {QStringLiteral("uid"), user.uid()}};
    const QByteArray content = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // The program's own file: written only as a regular file, never into a
    // pipe or a device, nor where a link that leads nowhere points.
    QString refusal;
    // With the largest qint64 as the limit, the size of an earlier file is no ground for refusal.
    if (!RegularFile::checkOwn(path, std::numeric_limits<qint64>::max(), RegularFile::Links::Followed, &refusal)) {
        qCWarning(lcUserLogin).noquote() << "Cannot save user to file:" << refusal;
        tellLeftAlone(refusal);
        return false;
    }
    WholeFileWriter file(path);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The steps run in order and stop at the first failure. A short write counts as one, so
    // `commit`, which puts the new content in place, is reached only with every byte written.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCWarning(lcUserLogin).noquote().nospace() << "Cannot save user to file: " << path << ": " << file.errorString();
        return false;
    }
    return true;
}

} // namespace korv
