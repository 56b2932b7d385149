/*
 * Holds the two names of a message and joins them with a colon; a default-made object joins to
 * Unknown:Unknown.
 */
#include <kelnetqt/IdentifierText.h>

namespace kelnetqt {

IdentifierText::IdentifierText()
    : IdentifierText(QStringLiteral("Unknown"), QStringLiteral("Unknown"))
{
}

IdentifierText::IdentifierText(const QString& family, const QString& message)
    : m_family(family)
    , m_message(message)
{
}

QString IdentifierText::join() const
{
    return QStringLiteral("%1:%2").arg(m_family, m_message);
}

} // namespace kelnetqt
