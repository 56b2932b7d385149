/*
 * Defines the constructors and destructor of the abstract creator; the constructors only pass
 * their arguments to QObject.
 */
#include "IRobotCreator.h"

namespace korv {

IRobotCreator::IRobotCreator()
    : QObject()
{
}

IRobotCreator::IRobotCreator(QObject* parent)
    : QObject(parent)
{
}

IRobotCreator::IRobotCreator(QObjectPrivate& dd, QObject* parent)
    : QObject(dd, parent)
{
}

IRobotCreator::~IRobotCreator() = default;

} // namespace korv
