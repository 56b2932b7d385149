import QtQuick
import Lumeris 1.0

// One object of the map tree: its check box shows and hides the object and
// takes its colour; when the object names a settings document, the open
// arrow shows and the document is loaded below the header.
TreeGroup {
    id: root
    property Object3dModel objectModel: null
    property string url

    opened: false
    followsContent: false
    hasData: url !== ""
    color: objectModel && objectModel.color.a > 0 ? objectModel.color : palette.button
    checkState: objectModel && objectModel.visible ? Qt.Checked : Qt.Unchecked
    headerBox.onCheckedChanged: {
        if (objectModel && objectModel.visible !== headerBox.checked)
            objectModel.visible = headerBox.checked
    }

    Loader {
        id: settings
        source: root.url
        onLoaded: {
            item.obj = root.objectModel
            item.group = root.contentGroup
        }
    }
}
