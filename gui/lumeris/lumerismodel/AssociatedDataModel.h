#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <units/Radiation.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class VisualParameters;

/// What a flight's trajectory is coloured by, and the colour range when it
/// is the radiation dose rate.
///
/// `associatedData` is the visual parameters' `dataAssociatedWithTrajectory`
/// (0 without visual parameters); setting it also turns the automatic
/// association off. When the trajectory is coloured by radiation, `min`,
/// `max` and `autoBounds` are the dose-rate range's bounds (in the current
/// dose-rate display unit of `MeasurementSystemModel`, whose symbol is
/// `unit`) and its automatic-bounds flag; otherwise they read 0, 10000 and
/// false, `unit` is empty, and writing them does nothing. A change of the
/// colouring notifies every property.
///
/// The visual parameters are not owned and are held through a guarded
/// pointer.
class LUMERISMODEL_EXPORT AssociatedDataModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double min READ min WRITE setMin NOTIFY boundsChanged)
    Q_PROPERTY(double max READ max WRITE setMax NOTIFY boundsChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY unitChanged)
    Q_PROPERTY(int associatedData READ associatedData WRITE setAssociatedData NOTIFY associatedDataChanged)
    Q_PROPERTY(bool autoBounds READ autoBounds WRITE setAutoBounds NOTIFY autoBoundsChanged)

public:
    explicit AssociatedDataModel(VisualParameters* parameters, QObject* parent = nullptr);
    ~AssociatedDataModel() override;

    double min() const;
    void setMin(double min);
    double max() const;
    void setMax(double max);
    QString unit() const;
    int associatedData() const;
    void setAssociatedData(int type);
    bool autoBounds() const;
    void setAutoBounds(bool on);

Q_SIGNALS:
    void boundsChanged();
    void autoBoundsChanged();
    void associatedDataChanged();
    void unitChanged();

protected Q_SLOTS:
    void onUnitChanged();

private:
    /// Visual parameters present and the trajectory coloured by radiation.
    bool isRadiation() const;

    QPointer<VisualParameters> m_parameters;
    const Unit<RadiationDoseRateDimension>* m_unit = uSvh;
};

} // namespace korv
