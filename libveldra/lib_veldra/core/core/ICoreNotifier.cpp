/*
 * Builds the abstract notifier's base part, owned by `parent` when one is given.
 */
#include "core/ICoreNotifier.h"

namespace korv {

ICoreNotifier::ICoreNotifier(QObject* parent) : QObject(parent) {}

ICoreNotifier::~ICoreNotifier() = default;

} // namespace korv
