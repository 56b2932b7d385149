/*
 * Defines the mapping queue's name and the constructors that forward to QObject.
 */
#include "IVeldra.h"

namespace korv {

const QString IVeldra::MappingQueue = QStringLiteral("mapping");

IVeldra::IVeldra(QObject* parent) : QObject(parent) {}

IVeldra::IVeldra(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

IVeldra::~IVeldra() = default;

} // namespace korv
