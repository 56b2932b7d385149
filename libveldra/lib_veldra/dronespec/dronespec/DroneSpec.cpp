/*
 * Converts drone model types to texts and back, and registers the library's enums with Qt when it
 * loads. Both directions read one table through textOf, whose entries must stand in the order of
 * the enum values.
 */
#include "DroneSpec.h"

#include <QCoreApplication>
#include <QMetaType>

namespace korv {

namespace {

// The display texts, marked for translation in the general context.
const char* const s_texts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("QObject", "Tarvo 1"),
    QT_TRANSLATE_NOOP("QObject", "Tarvo 2"),
    QT_TRANSLATE_NOOP("QObject", "Tarvo 3"),
};

const char* textOf(DroneSpecType::Type type)
{
    // Values such as -1 or 4 give null here, and 0 reaches the table's own null entry, so callers
    // need just one null check.
    const int index = int(type);
    if (index < 0 || index >= int(sizeof(s_texts) / sizeof(s_texts[0])))
        return nullptr;
    return s_texts[index];
}

// Queued signals find the enums by these names.
void registerTypes()
{
    qRegisterMetaType<CameraType>("korv::CameraType");
    qRegisterMetaType<DroneSpecType::Type>("korv::DroneSpecType::Type");
}
Q_CONSTRUCTOR_FUNCTION(registerTypes)

} // namespace

DroneSpec::DroneSpec(DroneSpecType::Type type) : m_type(type) {}

QString DroneSpec::toString(DroneSpecType::Type type)
{
    const char* text = textOf(type);
    return text ? QString::fromLatin1(text) : QString();
}

QString DroneSpec::toDisplay(DroneSpecType::Type type)
{
    const char* text = textOf(type);
    return text ? QCoreApplication::translate("QObject", text) : QString();
}

DroneSpecType::Type DroneSpec::fromString(const QString& text)
{
    // Unknown is left out because it has no text to compare with; a new model must be added here
    // too.
    for (const DroneSpecType::Type type : {DroneSpecType::Tarvo1, DroneSpecType::Tarvo2, DroneSpecType::Tarvo3}) {
        if (text == QLatin1String(textOf(type)))
            return type;
    }
    return DroneSpecType::Unknown;
}

} // namespace korv
