/*
 * Shows one drone storage's capacity and free space through two size models, and passes requests
 * to empty it on as the storage's own clear signal. Control starts in setStorage, which moves the
 * signal connections from the old storage to the new one; from then on either size signal leads to
 * update, which reads both sizes afresh.
 */
#include "StorageModel.h"

#include <robot/Storage.h>

namespace korv {

namespace {

SimpleMeasurementModel<DataSizeDimension>* sizeModel(QObject* parent)
{
    auto* model = new SimpleMeasurementModel<DataSizeDimension>(DataSize(), GB, parent);
    model->setPrecision(1, 1);
    return model;
}

} // namespace

StorageModel::StorageModel(QObject* parent) : QObject(parent), m_total(sizeModel(this)), m_available(sizeModel(this))
{
}

StorageModel::~StorageModel() = default;

MeasurementModelBase* StorageModel::total() const { return m_total; }

MeasurementModelBase* StorageModel::available() const { return m_available; }

bool StorageModel::isAccessible() const { return m_storage && m_storage->isAccessible(); }

Storage* StorageModel::storage() const { return m_storage; }

void StorageModel::setStorage(Storage* storage)
{
    // The previous storage must still exist here, because disconnecting accesses it. Disconnecting
    // first also keeps a repeated call with the same storage from doubling the connections.
    if (m_storage) {
        disconnect(m_storage, &Storage::capacityChanged, this, &StorageModel::update);
        disconnect(m_storage, &Storage::freeSpaceChanged, this, &StorageModel::update);
        disconnect(m_storage, &Storage::accessibilityChanged, this, &StorageModel::accessibilityChanged);
    }
    m_storage = storage;
    if (m_storage) {
        connect(m_storage, &Storage::capacityChanged, this, &StorageModel::update);
        connect(m_storage, &Storage::freeSpaceChanged, this, &StorageModel::update);
        connect(m_storage, &Storage::accessibilityChanged, this, &StorageModel::accessibilityChanged);
    }
    // The signals only report later changes, so the sizes the storage has now are read once here.
    update();
}

void StorageModel::clear()
{
    if (m_storage)
        emit m_storage->clear(false);
}

void StorageModel::clearDebug()
{
    if (m_storage)
        emit m_storage->clear(true);
}

void StorageModel::update()
{
    if (!m_storage)
        return;
    m_total->setValue(m_storage->capacity());
    m_available->setValue(m_storage->freeSpace());
}

} // namespace korv
