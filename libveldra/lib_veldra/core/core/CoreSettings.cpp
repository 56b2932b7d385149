/*
 * Keeps five application-wide preferences and announces their changes. The constructor hands each
 * value to the settings group and forwards its change signal, so a value can be announced whether
 * a setter or a read changed it. The setters share `set`, which stores first and then reports the
 * edit. The import folder has extra rules: its setter refuses some texts, and `read` repairs a
 * stored one.
 */
#include "core/CoreSettings.h"

#include "core/CoreLogging_p.h"

#include <algorithm>

namespace korv {

CoreSettings::CoreSettings(const QString& defaultImportFolder, QObject* parent)
    : SettingsGroup(QStringLiteral("core"), parent),
      m_importFolder(QStringLiteral("importfolder"), defaultImportFolder),
      m_measurementSystem(QStringLiteral("measurementsystem"), MeasurementSystem::Metric),
      m_radiationUnit(QStringLiteral("radiationUnit"), Sievert),
      m_analytics(QStringLiteral("analytics"), true),
      m_optInAccepted(QStringLiteral("optInAccepted"), false)
{
    MeasurementSystem::registerTypes();
    // A new setting needs two lines here: one that adds it to the group and one that forwards its
    // `changed` signal.
    addSetting(&m_importFolder);
    addSetting(&m_measurementSystem);
    addSetting(&m_radiationUnit);
    addSetting(&m_analytics);
    addSetting(&m_optInAccepted);
    connect(&m_importFolder, &SettingBase::changed, this, &CoreSettings::importFolderChanged);
    connect(&m_measurementSystem, &SettingBase::changed, this, &CoreSettings::measurementSystemChanged);
    connect(&m_radiationUnit, &SettingBase::changed, this, &CoreSettings::radiationUnitChanged);
    connect(&m_analytics, &SettingBase::changed, this, &CoreSettings::analyticsChanged);
    connect(&m_optInAccepted, &SettingBase::changed, this, &CoreSettings::optInAcceptedChanged);
}

CoreSettings::~CoreSettings() = default;

bool CoreSettings::read(QSettings& settings)
{
    // The group reads first, because the trimming below works on the folder it has just put into
    // `m_importFolder`.
    const bool found = SettingsGroup::read(settings);
    const QString& folder = m_importFolder.value();
    const auto lineBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    // `first` and `end` close in on the part to keep, `end` being one past it. With "\n/data/a
    // \r\n" (11 characters) they stop at 1 and 9, so `mid(1, 8)` gives "/data/a " with its space.
    // A text of line breaks alone leaves them equal and becomes empty.
    qsizetype first = 0;
    qsizetype end = folder.size();
    while (first < end && lineBreak(folder.at(first)))
        ++first;
    while (end > first && lineBreak(folder.at(end - 1)))
        --end;
    if (first > 0 || end < folder.size()) {
        const QString cleaned = folder.mid(first, end - first);
        qCWarning(lcCore) << "Import folder read with line breaks, kept without them:" << cleaned;
        m_importFolder.setValue(cleaned);
        // Stored so once the reading is over.
        QMetaObject::invokeMethod(this, [this] { emit edited(); }, Qt::QueuedConnection);
    }
    return found;
}

// The value is stored before `edited` goes out, so a listener that writes the settings finds the
// new one.
template <typename T, typename V>
void CoreSettings::set(Setting<T>& setting, const V& value)
{
    setting.setValue(T(value));
    emit edited();
}

const QString& CoreSettings::importFolder() const
{
    return m_importFolder.value();
}

void CoreSettings::setImportFolder(const QString& folder)
{
    // Tabs and line breaks anywhere in the text count, and the whole text is refused rather than
    // trimmed as in `read`.
    const auto control = [](QChar c) { return c.category() == QChar::Other_Control; };
    if (std::any_of(folder.cbegin(), folder.cend(), control)) {
        qCWarning(lcCore) << "Import folder refused, it holds a control character:" << folder;
        return;
    }
    set(m_importFolder, folder);
}

MeasurementSystem::Type CoreSettings::measurementSystem() const
{
    return m_measurementSystem.value();
}

void CoreSettings::setMeasurementSystem(MeasurementSystem::Type system)
{
    set(m_measurementSystem, system);
}

// The stored number is not checked against the enumerators: a 7 from the settings comes out as 7,
// neither `Sievert` nor `Rem`.
CoreSettings::RadiationUnit CoreSettings::radiationUnit() const
{
    return static_cast<RadiationUnit>(m_radiationUnit.value());
}

void CoreSettings::setRadiationUnit(RadiationUnit unit)
{
    set(m_radiationUnit, static_cast<int>(unit));
}

bool CoreSettings::analytics() const
{
    return m_analytics.value();
}

void CoreSettings::setAnalytics(bool enabled)
{
    set(m_analytics, enabled);
}

bool CoreSettings::optInAccepted() const
{
    return m_optInAccepted.value();
}

void CoreSettings::setOptInAccepted(bool accepted)
{
    set(m_optInAccepted, accepted);
}

} // namespace korv
