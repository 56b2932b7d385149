import QtQuick
import Lumeris 1.0
import "qrc:/control/qml/PathCleaner.js" as PathCleaner

// The log and video folder choosers of the older drone model. A browsed log
// folder is also given to the videos while they have no folder yet (their
// candidate list was empty when this item was made and nothing was browsed
// for them since): a drive may hold both. A video folder is not where the
// logs are, so it is never given to the logs.
Column {
    id: root
    property Tarvo2FlightImporterModel model
    property bool logsEmpty: true
    property bool videosEmpty: true
    property string logPathSelected
    property string videoPathSelected
    property alias logs: logs
    property alias videos: videos
    spacing: 10

    Component.onCompleted: {
        logsEmpty = !model || model.candidateLogsPaths.length === 0
        videosEmpty = !model || model.candidateVideosPaths.length === 0
    }

    function logsBrowsed(folder) {
        var path = PathCleaner.clean(folder)
        logPathSelected = path
        logsEmpty = false
        if (model)
            model.logsFolderBrowsed(path)
        if (videosEmpty) {
            videoPathSelected = path
            videosEmpty = false
            if (model)
                model.videosFolderBrowsed(path)
        }
    }

    function videosBrowsed(folder) {
        var path = PathCleaner.clean(folder)
        videoPathSelected = path
        videosEmpty = false
        if (model)
            model.videosFolderBrowsed(path)
    }

    ComboBrowser {
        id: logs
        objectName: "logsBrowser"
        width: parent.width
        title: qsTr("Log files location")
        comboItentifier: "import_log_combo"
        comboTooltip: qsTr("Select the folder where to look for flight logs")
        browseItentifier: "import_browse_logs"
        browseTooltip: qsTr("Browse the folder where to look for flight logs")
        folderTitle: qsTr("Please choose a logs folder")
        model: root.model ? root.model.candidateLogsPaths : []
        currentIndex: root.model ? root.model.selectedLogsPathIndex : -1
        pathSelected: root.logPathSelected
        onActivated: (index) => { if (root.model) root.model.selectedLogsPathIndex = index }
        onAccepted: (folder) => root.logsBrowsed(folder)
    }
    ComboBrowser {
        id: videos
        objectName: "videosBrowser"
        width: parent.width
        title: qsTr("Video files location")
        comboItentifier: "import_video_combo"
        comboTooltip: qsTr("Select the folder where to look for flight videos")
        browseItentifier: "import_browse_video"
        browseTooltip: qsTr("Browse the folder where to look for flight videos")
        folderTitle: qsTr("Please choose a videos folder")
        model: root.model ? root.model.candidateVideosPaths : []
        currentIndex: root.model ? root.model.selectedVideosPathIndex : -1
        pathSelected: root.videoPathSelected
        onActivated: (index) => { if (root.model) root.model.selectedVideosPathIndex = index }
        onAccepted: (folder) => root.videosBrowsed(folder)
    }
}
