#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <unitsview/SimpleMeasurementModel.h>

#include <units/DataSize.h>

#include <QObject>

namespace korv {

class Storage;

/// One storage of a drone (its onboard computer's or its camera's) for QML:
/// total and available sizes in GB with one decimal, whether the storage can
/// be reached, and the two actions that empty it.
///
/// The storage belongs to the robot; the model does not own it. `clear` and
/// `clearDebug` ask the storage's manager through the storage's `clear`
/// signal (false: everything, true: debug data only). Without storage the
/// model is inert: not accessible, the actions do nothing, the sizes keep
/// their last values.
class LUMERISMODEL_EXPORT StorageModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(korv::MeasurementModelBase* total READ total CONSTANT)
    Q_PROPERTY(korv::MeasurementModelBase* available READ available CONSTANT)
    Q_PROPERTY(bool accessible READ isAccessible NOTIFY accessibilityChanged)

public:
    explicit StorageModel(QObject* parent = nullptr);
    ~StorageModel() override;

    MeasurementModelBase* total() const;
    MeasurementModelBase* available() const;
    bool isAccessible() const;

    /// Follows another storage (or none); emits nothing by itself but the
    /// sizes' `valueChanged` when they change.
    void setStorage(Storage* storage);
    Storage* storage() const;

    /// Empties the whole storage.
    Q_INVOKABLE void clear();
    /// Deletes the storage's debug data.
    Q_INVOKABLE void clearDebug();

signals:
    void accessibilityChanged();

protected:
    /// Takes the storage's capacity and free space.
    void update();

private:
    Storage* m_storage = nullptr;
    SimpleMeasurementModel<DataSizeDimension>* m_total;
    SimpleMeasurementModel<DataSizeDimension>* m_available;
};

} // namespace korv
