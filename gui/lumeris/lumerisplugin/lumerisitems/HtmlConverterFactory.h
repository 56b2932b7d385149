#pragma once

#include <QObject>
#include <QString>

class QJSEngine;
class QObjectPrivate;
class QQmlEngine;

namespace korv {

class HtmlConverter;

/// Makes HTML converters for QML, the singleton "HtmlConverterFactory".
///
/// One process-wide instance (`get`), made on first use without parent and
/// held through a guarded pointer, so that a deleted one is made again. The
/// QML engines never own it.
class HtmlConverterFactory : public QObject
{
    Q_OBJECT

public:
    HtmlConverterFactory();
    explicit HtmlConverterFactory(QObject* parent);
    ~HtmlConverterFactory() override;

    static HtmlConverterFactory* get();
    /// The QML singleton provider: `get()`.
    static HtmlConverterFactory* provider(QQmlEngine* engine, QJSEngine* scriptEngine);

    /// A converter of `source` (a file or resource path), owned by `parent`.
    Q_INVOKABLE korv::HtmlConverter* create(const QString& source, QObject* parent);

protected:
    HtmlConverterFactory(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
