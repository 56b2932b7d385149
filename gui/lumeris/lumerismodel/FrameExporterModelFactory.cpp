/*
 * Hands QML a shared factory whose exporters are tied to the central object published at the time
 * of each call.
 */
#include "lumerismodel/FrameExporterModelFactory.h"

#include <core/VeldraProvider.h>

#include <QPointer>

namespace korv {

FrameExporterModelFactory::FrameExporterModelFactory(QObject* parent) : QObject(parent) {}

FrameExporterModelFactory::~FrameExporterModelFactory() = default;

FrameExporterModelFactory* FrameExporterModelFactory::get()
{
    static QPointer<FrameExporterModelFactory> instance;
    // The static pointer is guarded, so it reads null once the instance is deleted and is then
    // filled again.
    if (!instance)
        instance = new FrameExporterModelFactory;
    return instance;
}

FrameExporterModelFactory* FrameExporterModelFactory::provider(QQmlEngine*, QJSEngine*)
{
    return get();
}

FrameExporterModel* FrameExporterModelFactory::create(FlightModel* flight, QObject* parent)
{
    return new FrameExporterModel(VeldraProvider::get(), flight, parent);
}

} // namespace korv
