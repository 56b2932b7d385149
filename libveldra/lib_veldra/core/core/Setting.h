#pragma once

#include <settings/SettingBase.h>

#include <QSettings>
#include <QVariant>

#include <utility>

namespace korv {

/// One key of a settings group: a value of type `T` and its default; both
/// start at the default.
///
/// - `setValue` stores a different value and emits `changed`; it answers
///   whether the value changed. It does not emit `edited` (the group's
///   setters do).
/// - `read` takes the value stored under the bare key (the group handles its
///   own name), the default when the key is missing. A stored value of
///   another type is converted to `T`; one that does not convert reads as
///   `T`'s zero value (0, false, an empty text), not as the default. A value
///   that differs from the current one is stored and `changed` emitted.
///   Answers whether the key was stored.
/// - `write` stores the current value as a QVariant of `T` and answers true.
///   A registered meta type is stored in its data-stream form.
template <typename T>
class Setting : public SettingBase
{
public:
    Setting(const QString& name, T defaultValue)
        : SettingBase(name, nullptr), m_value(defaultValue), m_defaultValue(std::move(defaultValue))
    {
    }
    ~Setting() override = default;

    bool read(QSettings& settings) override
    {
        const bool stored = settings.contains(name());
        QVariant value = settings.value(name(), QVariant::fromValue(m_defaultValue));
        T read{};
        if (value.metaType() == QMetaType::fromType<T>())
            read = value.template value<T>();
        else if (value.convert(QMetaType::fromType<T>()))
            read = value.template value<T>();
        setValue(read);
        return stored;
    }

    bool write(QSettings& settings) const override
    {
        settings.setValue(name(), QVariant::fromValue(m_value));
        return true;
    }

    const T& value() const { return m_value; }
    const T& defaultValue() const { return m_defaultValue; }

    bool setValue(const T& value)
    {
        if (value == m_value)
            return false;
        m_value = value;
        emit changed();
        return true;
    }

private:
    T m_value;
    const T m_defaultValue;
};

} // namespace korv
