#pragma once

#include <mission/mission_export.h>

#include <QObject>

namespace korv {

/// The settings of a flight's 3D map view: the grid, shown (default) or
/// not, and its cell size in metres (default 10). Setters emit their signal
/// only on a change.
class MISSION_EXPORT MapViewData : public QObject
{
    Q_OBJECT

public:
    explicit MapViewData(QObject* parent = nullptr);
    ~MapViewData() override;

    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool show);
    int gridSize() const { return m_gridSize; }
    void setGridSize(int size);

signals:
    void showGridChanged();
    void gridSizeChanged();

private:
    bool m_showGrid = true;
    int m_gridSize = 10;
};

} // namespace korv
