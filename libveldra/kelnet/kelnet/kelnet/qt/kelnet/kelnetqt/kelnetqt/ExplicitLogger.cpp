/*
 * Keeps weak pointers to families and, when initializeLog runs, logs one definition packet for
 * each that is still alive.
 */
#include "ExplicitLogger.h"

#include "FamilyDispatcher.h"
#include "Identifier.h"

namespace kelnetqt {

namespace {
constexpr quint8 DefinitionByte = 0xFF;
}

ExplicitLogger::ExplicitLogger(QObject* parent)
    : Logger(parent)
{
}

void ExplicitLogger::addFamily(const FamilyDispatcher* family)
{
    if (family)
        m_families.append(family);
}

QList<const FamilyDispatcher*> ExplicitLogger::families() const
{
    // A destroyed family leaves a null QPointer in m_families, so the living ones are collected
    // anew on each call.
    QList<const FamilyDispatcher*> living;
    for (const QPointer<const FamilyDispatcher>& family : m_families) {
        if (family)
            living.append(family);
    }
    return living;
}

void ExplicitLogger::clearFamilies()
{
    m_families.clear();
}

void ExplicitLogger::initializeLog()
{
    for (const FamilyDispatcher* family : families()) {
        Packet packet;
        packet.addMessage(Message(Identifier(DefinitionByte, DefinitionByte), family->definition().toUtf8()));
        log(packet);
    }
}

} // namespace kelnetqt
