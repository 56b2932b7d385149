#pragma once

#include <lumerismodel/lumerismodel_export.h>

// Complete, so that `create` has the meta-types of its argument and result.
#include <lumerismodel/FlightModel.h>
#include <lumerismodel/FrameExporterModel.h>

#include <QObject>

class QJSEngine;
class QQmlEngine;

namespace korv {

/// Makes the frame exporter of a flight's export panel, the QML singleton
/// "FrameExporterModelFactory".
///
/// One process-wide instance (`get`), made on first use without parent and
/// held through a guarded pointer: after its deletion the next use makes a
/// new one.
class LUMERISMODEL_EXPORT FrameExporterModelFactory : public QObject
{
    Q_OBJECT

public:
    explicit FrameExporterModelFactory(QObject* parent = nullptr);
    ~FrameExporterModelFactory() override;

    static FrameExporterModelFactory* get();
    /// The QML singleton provider: `get()`.
    static FrameExporterModelFactory* provider(QQmlEngine* engine, QJSEngine* scriptEngine);

    /// A new exporter over the published central object (`VeldraProvider`)
    /// and the flight model, owned by `parent`.
    Q_INVOKABLE korv::FrameExporterModel* create(korv::FlightModel* flight, QObject* parent);
};

} // namespace korv
