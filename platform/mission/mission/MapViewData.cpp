/*
 * Stores the grid settings and announces a change after storing it, so a directly connected slot
 * reads the new value.
 */
#include "MapViewData.h"

namespace korv {

MapViewData::MapViewData(QObject* parent) : QObject(parent) {}

MapViewData::~MapViewData() = default;

void MapViewData::setShowGrid(bool show)
{
    if (show == m_showGrid)
        return;
    m_showGrid = show;
    emit showGridChanged();
}

void MapViewData::setGridSize(int size)
{
    if (size == m_gridSize)
        return;
    m_gridSize = size;
    emit gridSizeChanged();
}

} // namespace korv
