#pragma once

#include <QString>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// The readable name of a message, for logs: its family's and its own name.
class KELNETQT_EXPORT IdentifierText
{
public:
    IdentifierText();
    IdentifierText(const QString& family, const QString& message);

    const QString& family() const { return m_family; }
    const QString& message() const { return m_message; }
    // "Family:Message"
    QString join() const;

private:
    QString m_family;
    QString m_message;
};

} // namespace kelnetqt
