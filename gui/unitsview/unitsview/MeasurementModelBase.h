#pragma once

#include <unitsview/unitsview_export.h>

#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// A measured value as QML shows it: the number (`value`), the number as
/// text without its unit (`text`), the unit's symbol (`unit`) and whether
/// the measurement is valid. QML writes a value as `text`, a space and
/// `unit`.
///
/// The display unit and the precisions belong to the subclasses. `refresh`
/// (called when the display unit may have changed) emits `valueChanged`,
/// then `unitChanged`, so that QML reads number, text and unit again.
class UNITSVIEW_EXPORT MeasurementModelBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(QString text READ text NOTIFY valueChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY unitChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY valueChanged)

public:
    MeasurementModelBase();
    explicit MeasurementModelBase(QObject* parent);
    ~MeasurementModelBase() override;

    /// The value in the display unit.
    virtual double value() const = 0;
    /// The value in the display unit, with `minPrecision` to `maxPrecision`
    /// decimals, followed by a space and the unit's symbol when `withUnit`.
    virtual QString text(bool withUnit = false) = 0;
    /// The display unit's symbol.
    virtual QString unit() = 0;
    virtual bool isValid() const = 0;
    virtual int minPrecision() const;
    virtual int maxPrecision() const;

public slots:
    void refresh();

signals:
    void valueChanged();
    void unitChanged();

protected:
    MeasurementModelBase(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
