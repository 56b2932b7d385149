#include <settings/SettingsFiles.h>

#include "settings/SettingsLogging_p.h"

#include <coretools/OwnFileNotices.h>
#include <coretools/RegularFile.h>

#include <QCoreApplication>
#include <QSettings>
#include <QUuid>

namespace korv {

namespace {

/// Where QSettings() finds no file and can make none: Qt's resources are
/// read-only, and nothing there bears this name.
const QString NoFolder = QStringLiteral(":/korv/settings-refused");

struct Files
{
    QString application;
    QString organisation;
};

/// The files the user's QSettings() uses, as QSettings names them. They are
/// learnt from a QSettings of an organisation that has no file anywhere: it
/// reads nothing, and names the user's folder and the format's extension.
Files applicationFiles()
{
    const QString probe = QStringLiteral("no-such-organisation-") + QUuid::createUuid().toString(QUuid::Id128);
    const QString probed = QSettings(QSettings::defaultFormat(), QSettings::UserScope, probe).fileName();
    const qsizetype at = probed.lastIndexOf(probe);
    const QString folder = probed.left(at);
    const QString extension = probed.mid(at + probe.size());
    QString organisation = QCoreApplication::organizationName();
    if (organisation.isEmpty())
        organisation = QStringLiteral("Unknown Organization"); // as QSettings names it
    const QString application = QCoreApplication::applicationName();
    Files files;
    files.organisation = folder + organisation + extension;
    files.application = application.isEmpty() ? files.organisation
                                              : folder + organisation + QLatin1Char('/') + application + extension;
    return files;
}

} // namespace

bool SettingsFiles::usable(const QString& path, QString* why)
{
    if (!RegularFile::checkOwn(path, MaxFileSize, RegularFile::Links::Followed, why))
        return false;
    for (const QString& lock : lockFiles(path)) {
        if (!RegularFile::checkOwn(lock, MaxFileSize, RegularFile::Links::Refused, why))
            return false;
    }
    return true;
}

QStringList SettingsFiles::lockFiles(const QString& path)
{
    const QString lock = path + QStringLiteral(".lock");
    return {lock, lock + QStringLiteral(".rmlock")};
}

QString SettingsFiles::applicationFile()
{
    return applicationFiles().application;
}

QString SettingsFiles::organisationFile()
{
    return applicationFiles().organisation;
}

QStringList SettingsFiles::protectApplicationFiles()
{
    const Files files = applicationFiles();
    QStringList refusals;
    for (const QString& file : {files.application, files.organisation}) {
        QString why;
        if (!usable(file, &why) && !refusals.contains(refusedSettingsText(why)))
            refusals << refusedSettingsText(why);
    }
    for (const QString& refusal : std::as_const(refusals))
        OwnFileNotices::tell(refusal);
    if (!refusals.isEmpty())
        QSettings::setPath(QSettings::defaultFormat(), QSettings::UserScope, NoFolder);
    return refusals;
}

} // namespace korv
