import QtQuick
import QtTest
import Poi 1.0 as Poi

// The module as the screens import it: its documents and classes, and the
// "snapshot" image provider that each engine gets.
Item {
    id: root
    width: 400
    height: 300

    property QtObject poi: scene.flight.createPointOfInterest(scene.poiId, root)

    Component { id: picture; Image { cache: false } }

    TestCase {
        name: "PoiModule"
        when: windowShown

        function test_documentsAndClassesAreRegistered_data() {
            return ["AnnotationEditor", "AnnotationEditorPopup", "AnnotationsEditor", "Handle", "Annotation", "LineAnnotation",
                    "SnapshotEditor", "PointAnnotation", "PictureEditor", "PictureZoomPanArea", "Tag",
                    "TagCreator", "TagList", "PointOfInterestPanel", "LineAnnotationItem", "PointAnnotationItem",
                    "CriticalityListModel"].map(type => ({ tag: type, type: type }))
        }
        function test_documentsAndClassesAreRegistered(data) {
            const made = Qt.createQmlObject("import Poi 1.0\n" + data.type + " {}", root, data.type)
            verify(made !== null)
            made.destroy()
        }

        function test_modelClassesAreNotCreatable_data() {
            return ["SnapshotListModel", "SnapshotModel", "PointOfInterestModel", "PointOfInterestListModel",
                    "PictureModel", "LineAnnotationModel", "PointAnnotationModel", "AnnotationModel",
                    "AnnotationsModel"].map(type => ({ tag: type, type: type }))
        }
        function test_modelClassesAreNotCreatable(data) {
            let failed = false
            try {
                Qt.createQmlObject("import Poi 1.0\n" + data.type + " {}", root, data.type)
            } catch (error) {
                failed = true
            }
            verify(failed)
        }

        function test_colourMapsAndCriticalities() {
            compare(Poi.ColorMap.Grayscale, 0)
            compare(Poi.ColorMap.Arctic, 3)
            const levels = Qt.createQmlObject("import Poi 1.0\nCriticalityListModel {}", root, "levels")
            compare(levels.rowCount(), 5)
            levels.destroy()
        }

        function test_snapshotProviderServesPicturesAndTiles() {
            const snapshot = root.poi.currentSnapshot
            verify(snapshot !== null)
            const whole = createTemporaryObject(picture, root, { source: "image://snapshot/" + snapshot.imageId })
            tryCompare(whole, "status", Image.Ready)
            compare(whole.sourceSize, Qt.size(200, 150))
            const tile = createTemporaryObject(picture, root, { source: "image://snapshot/" + snapshot.tileId })
            tryCompare(tile, "status", Image.Ready)
            compare(tile.sourceSize.width, 100)
            compare(tile.sourceSize.height, 75)
            const unknown = createTemporaryObject(picture, root, { source: "image://snapshot/1/no-such-shot/image" })
            tryCompare(unknown, "status", Image.Error)
        }
    }
}
