/*
 * Hands out one converter factory for the whole process, made on first request, and lets callers
 * create converters through it.
 */
#include "lumerisitems/HtmlConverterFactory.h"

#include "lumerisitems/HtmlConverter.h"

#include <QJSEngine>
#include <QPointer>

namespace korv {

namespace {

QPointer<HtmlConverterFactory>& converterFactory()
{
    // The guarded pointer becomes null when the factory is deleted, so the next request makes a
    // new one instead of returning a dangling pointer.
    static QPointer<HtmlConverterFactory> factory;
    return factory;
}

} // namespace

HtmlConverterFactory::HtmlConverterFactory() : QObject() {}

HtmlConverterFactory::HtmlConverterFactory(QObject* parent) : QObject(parent) {}

HtmlConverterFactory::HtmlConverterFactory(QObjectPrivate& dd, QObject* parent) : QObject(dd, parent) {}

HtmlConverterFactory::~HtmlConverterFactory() = default;

HtmlConverterFactory* HtmlConverterFactory::get()
{
    QPointer<HtmlConverterFactory>& factory = converterFactory();
    if (!factory)
        factory = new HtmlConverterFactory();
    return factory;
}

HtmlConverterFactory* HtmlConverterFactory::provider(QQmlEngine*, QJSEngine*)
{
    HtmlConverterFactory* factory = get();
    // Process-wide: an engine going away must not take it along.
    QJSEngine::setObjectOwnership(factory, QJSEngine::CppOwnership);
    return factory;
}

// A given parent deletes the converter, and the converted file disappears with it.
HtmlConverter* HtmlConverterFactory::create(const QString& source, QObject* parent)
{
    return new HtmlConverter(source, parent);
}

} // namespace korv
