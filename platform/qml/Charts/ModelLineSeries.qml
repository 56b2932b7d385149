import QtQuick
import QtCharts as QC

// A line series whose points are the rows of a table model: x from column
// `xColumn`, y from column `yColumn` (display role). It follows the model's
// insertions, removals, resets and changes, and is drawn with OpenGL.
QC.LineSeries {
    id: series
    property var model: null
    property int xColumn: 0
    property int yColumn: 1

    useOpenGL: true
    width: 1.5

    QC.VXYModelMapper {
        // The columns before the model, so the mapper reads the model once,
        // with them, while the series is being made.
        xColumn: series.xColumn
        yColumn: series.yColumn
        series: series
        model: series.model
    }
}
