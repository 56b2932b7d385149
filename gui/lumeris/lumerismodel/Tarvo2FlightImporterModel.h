#pragma once

#include <lumerismodel/FlightImporterModel.h>

#include <QStringList>

class QTimer;

namespace korv {

/// The importer of the older drone model, whose logs and videos are read
/// from folders: the "LOGS" and "DCIM" folders of the mounted drives, found
/// every 2000 ms (and once as soon as the event loop turns), and one folder
/// of each kind the user browsed to. Choosing a log folder and a video folder
/// searches them; choosing the same pair again after a rescan does not.
/// Found flights without video are not listed.
class LUMERISMODEL_EXPORT Tarvo2FlightImporterModel : public FlightImporterModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList candidateLogsPaths READ candidateLogsPaths NOTIFY candidateLogsPathsModified)
    Q_PROPERTY(int selectedLogsPathIndex READ selectedLogsPathIndex WRITE setSelectedLogsPathIndex NOTIFY
                   selectedLogsPathIndexChanged)
    Q_PROPERTY(QStringList candidateVideosPaths READ candidateVideosPaths NOTIFY candidateVideosPathsModified)
    Q_PROPERTY(int selectedVideosPathIndex READ selectedVideosPathIndex WRITE setSelectedVideosPathIndex NOTIFY
                   selectedVideosPathIndexChanged)

public:
    /// The period of the drive scan.
    static constexpr int DriveScanIntervalMs = 2000;

    Tarvo2FlightImporterModel(IFlightManager* flightManager, QObject* parent);
    ~Tarvo2FlightImporterModel() override;

    using FlightImporterModel::findFlights;
    /// Searches the selected log and video folders.
    Q_INVOKABLE void findFlights(bool force) override;
    /// Scans the drives again and keeps the selected folders where they are
    /// still listed.
    Q_INVOKABLE void detectDrives();
    Q_INVOKABLE void logsFolderBrowsed(QString folderPath);
    Q_INVOKABLE void videosFolderBrowsed(QString folderPath);

    const QStringList& candidateLogsPaths() const { return m_candidateLogsPaths; }
    const QStringList& candidateVideosPaths() const { return m_candidateVideosPaths; }
    int selectedLogsPathIndex() const { return m_selectedLogsPathIndex; }
    int selectedVideosPathIndex() const { return m_selectedVideosPathIndex; }
    /// Stores the index, then selects the candidate there (none outside the list).
    void setSelectedLogsPathIndex(int index);
    void setSelectedVideosPathIndex(int index);

    const QString& selectedLogsPath() const { return m_selectedLogsPath; }
    const QString& selectedVideosPath() const { return m_selectedVideosPath; }
    void setSelectedLogsPath(const QString& path);
    void setSelectedVideosPath(const QString& path);

Q_SIGNALS:
    void candidateLogsPathsModified();
    void candidateVideosPathsModified();
    void selectedLogsPathModified();
    void selectedVideosPathModified();
    void selectedLogsPathIndexChanged();
    void selectedVideosPathIndexChanged();

protected:
    void updateCandidateLogsPaths();
    void updateCandidateVideosPaths();

protected Q_SLOTS:
    /// Searches once both a log folder and a video folder are selected.
    void autoFindFlights() override;

private:
    QStringList m_candidateLogsPaths;
    QStringList m_candidateVideosPaths;
    QString m_browsedLogsFolder;
    QString m_browsedVideosFolder;
    QString m_selectedLogsPath;
    QString m_selectedVideosPath;
    int m_selectedLogsPathIndex = -1;
    int m_selectedVideosPathIndex = -1;
    QStringList m_detectedLogStorages;
    QStringList m_detectedMediaStorages;
    QTimer* m_timer;
};

} // namespace korv
