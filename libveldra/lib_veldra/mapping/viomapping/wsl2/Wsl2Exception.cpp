/*
 * Carries a WSL 2 availability code as an exception and turns it into a short English text for
 * logs or a longer translatable one for users. Raising and cloning both work on copies, the
 * pattern Qt uses to move exceptions between threads.
 */
#include "wsl2/Wsl2Exception.h"

#include <QObject>

namespace korv {

Wsl2Exception::Wsl2Exception(Wsl2MapperUtils::Wsl2Availability error)
    : m_error(error)
{
}

Wsl2Exception::Wsl2Exception(const Wsl2Exception& other) = default;
Wsl2Exception::Wsl2Exception(Wsl2Exception&& other) noexcept = default;
Wsl2Exception& Wsl2Exception::operator=(const Wsl2Exception& other) = default;
Wsl2Exception& Wsl2Exception::operator=(Wsl2Exception&& other) noexcept = default;
Wsl2Exception::~Wsl2Exception() = default;

Wsl2MapperUtils::Wsl2Availability Wsl2Exception::error() const
{
    return m_error;
}

const char* Wsl2Exception::what() const noexcept
{
    // String literals need no allocation and stay valid after the exception is gone.
    switch (m_error) {
    case Wsl2MapperUtils::UnknownError:
        return "Wsl2 process unknown error";
    case Wsl2MapperUtils::NotFound:
        return "Wsl2 not found on machine";
    case Wsl2MapperUtils::Crashed:
        return "Wsl2 has crashed";
    default:
        return "Wsl2 error shouldn't have been raised";
    }
}

QString Wsl2Exception::detailedMessage() const
{
    QString text = QObject::tr("[WSl2 error]") + QLatin1Char('\n');
    switch (m_error) {
    case Wsl2MapperUtils::NotFound:
        text += QObject::tr("WSl2 cannot be found on you system.") + QLatin1Char('\n');
        text += QObject::tr("WSl2 Desktop needs to be installed to perfom mapping tasks") + QLatin1Char('\n');
        break;
    case Wsl2MapperUtils::Crashed:
        text += QObject::tr("WSl2 crashed.") + QLatin1Char('\n');
        break;
    // UnknownError has no case of its own here, unlike in what(), and shares this text with the
    // remaining codes.
    default:
        text += QObject::tr("Unknown WSl2 error.") + QLatin1Char('\n');
        break;
    }
    return text;
}

void Wsl2Exception::raise() const
{
    // Throws a copy with the static type Wsl2Exception, so a derived class needs its own override
    // to keep its type.
    throw *this;
}

Wsl2Exception* Wsl2Exception::clone() const
{
    // The caller owns the copy.
    return new Wsl2Exception(*this);
}

} // namespace korv
