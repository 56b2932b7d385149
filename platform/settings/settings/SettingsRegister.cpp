/*
 * Passes one INI file through the registered settings. Each `read` or `write` first asks
 * `usableFile`, then makes a short-lived QSettings on the path and hands it to the settings in
 * turn. Between calls only the settings hold values; the register keeps the path and the last
 * refusal.
 */
#include <settings/SettingsRegister.h>

#include "settings/LiveSettings_p.h"
#include "settings/SettingsLogging_p.h"

#include <coretools/OwnFileNotices.h>
#include <settings/IniSettingsFormat.h>
#include <settings/SettingsFiles.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace korv {

namespace {

// Named without a QSettings: one made for the organisation and application
// would read the file (and the organisation's) as soon as it is made.
QString defaultFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
                  + QStringLiteral(".ini"));
}

} // namespace

SettingsRegister::SettingsRegister(QObject* parent) : QObject(parent) {}

SettingsRegister::~SettingsRegister() = default;

SettingsRegister* SettingsRegister::get()
{
    static QPointer<SettingsRegister> instance;
    if (!instance)
        instance = new SettingsRegister();
    return instance;
}

void SettingsRegister::registerSetting(SettingBase* setting)
{
    // A second entry would also connect twice, and one edit would then emit `edited` twice.
    if (!setting || m_settings.contains(setting))
        return;
    m_settings.append(setting);
    connect(setting, &SettingBase::edited, this, &SettingsRegister::edited);
}

QList<SettingBase*> SettingsRegister::settings() const
{
    return liveSettings(m_settings);
}

QString SettingsRegister::filePath() const
{
    return m_filePath.isEmpty() ? defaultFilePath() : m_filePath;
}

void SettingsRegister::setFilePath(const QString& path)
{
    // Nothing is read or moved here: the path counts from the next `read` or `write`, and an empty
    // one brings back the default.
    m_filePath = path;
}

bool SettingsRegister::usableFile()
{
    QString why;
    if (SettingsFiles::usable(filePath(), &why)) {
        m_refusal.clear();
        return true;
    }
    // Refused twice for reason A, the file is warned of once; a change to reason B warns again,
    // and so does A after a usable spell, which clears `m_refusal`.
    if (why != m_refusal) {
        qCWarning(settingsLog).noquote() << refusedSettingsText(why);
        OwnFileNotices::tell(refusedSettingsText(why));
    }
    m_refusal = why;
    return false;
}

bool SettingsRegister::read()
{
    // This must come before the QSettings is made, since making it already reads the file.
    if (!usableFile())
        return false;
    QSettings file(filePath(), IniSettingsFormat::format());
    bool found = false;
    for (SettingBase* setting : settings())
        found = setting->read(file) || found;
    return found;
}

bool SettingsRegister::write()
{
    if (!usableFile())
        return false;
    QSettings file(filePath(), IniSettingsFormat::format());
    bool written = true;
    // A setting that fails does not stop the others: they are still saved, though the answer is
    // then false.
    for (SettingBase* setting : settings())
        written = setting->write(file) && written;
    // `setValue` only changes memory, so the status can tell of a failed write only after the
    // sync.
    file.sync();
    if (file.status() != QSettings::NoError) {
        // The format has said why when its own write failed.
        qCWarning(settingsLog) << "The settings were not saved to" << file.fileName() << "( status" << file.status()
                               << "): the file stays as it was";
        return false;
    }
    return written;
}

} // namespace korv
