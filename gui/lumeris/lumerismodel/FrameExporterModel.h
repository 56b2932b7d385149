#pragma once

#include <lumerismodel/lumerismodel_export.h>

#include <QObject>
#include <QPointer>
#include <QString>

namespace korv {

class FlightModel;
class IVeldra;

/// The settings of a frame export from an opened flight's colour video (a
/// stretch of video time, the interval between two frames, the output
/// folder, the Pix4D project options) and the command that starts it
/// through the central object's `exportFrames`.
///
/// Setters store and notify only on a change (doubles: a NaN on either side
/// counts as a change). The output folder is percent-decoded before it is
/// compared and stored, so a path from a QML file URL is kept in plain form.
/// Neither the central object nor the flight model is owned; the flight
/// model, made by another QML item, is held through a guarded pointer. GUI
/// thread only.
class LUMERISMODEL_EXPORT FrameExporterModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double startTime READ startTime WRITE setStartTime NOTIFY startTimeChanged)
    Q_PROPERTY(double endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    Q_PROPERTY(double interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool exportPix4dProject READ exportPix4dProject WRITE setExportPix4dProject NOTIFY
                   exportPix4dProjectChanged)
    Q_PROPERTY(bool photogramexportFast READ photogramexportFast WRITE setPhotogramexportFast NOTIFY
                   photogramexportFastChanged)
    Q_PROPERTY(bool exportPix4dTemplates READ exportPix4dTemplates WRITE setExportPix4dTemplates NOTIFY
                   exportPix4dTemplatesChanged)
    Q_PROPERTY(QString outputDirectory READ outputDirectory WRITE setOutputDirectory NOTIFY outputDirectoryChanged)
    Q_PROPERTY(int frameCount READ frameCount NOTIFY frameCountChanged)

public:
    FrameExporterModel(IVeldra* veldra, FlightModel* flightModel, QObject* parent = nullptr);
    ~FrameExporterModel() override;

    /// Seconds of video time.
    double startTime() const { return m_startTime; }
    void setStartTime(double seconds);
    double endTime() const { return m_endTime; }
    void setEndTime(double seconds);
    /// Seconds between two frames.
    double interval() const { return m_interval; }
    void setInterval(double seconds);
    bool exportPix4dProject() const { return m_exportPix4dProject; }
    void setExportPix4dProject(bool on);
    /// The Fast project template rather than the Robust one.
    bool photogramexportFast() const { return m_photogramexportFast; }
    void setPhotogramexportFast(bool on);
    bool exportPix4dTemplates() const { return m_exportPix4dTemplates; }
    void setExportPix4dTemplates(bool on);
    const QString& outputDirectory() const { return m_outputDirectory; }
    void setOutputDirectory(const QString& directory);
    /// How many frames `exportFrames` asks for: one every `interval` from
    /// `startTime` on, before `endTime` (the whole number of intervals the
    /// stretch holds, a millionth of an interval of tolerance absorbing
    /// rounding); 0 when the stretch or the interval is not positive.
    /// `frameCountChanged` follows every change of the three.
    int frameCount() const;

    /// Asks the central object to export the `frameCount` frames from the
    /// video time `startTime` every `interval` (turned into log times by the
    /// drone's video offset; a drone whose log gives none has its video start
    /// with the log, as the player shows it) into `outputDirectory`: the
    /// stretch ends before `endTime`, so the end of the video is no frame.
    /// Without a flight, its drone (still loading) or a central object: the
    /// warning "No flight or robot to export frames"; without a frame: the
    /// warning "No frame to export"; nothing started.
    Q_INVOKABLE void exportFrames();
    /// The flight's "frames" folder when it exists, else the nearest
    /// existing folder above it; empty without flight.
    Q_INVOKABLE QString initialBrowseFolder() const;

Q_SIGNALS:
    void startTimeChanged();
    void endTimeChanged();
    void intervalChanged();
    /// Never emitted.
    void exportVideoFramesChanged();
    /// Never emitted.
    void exportPointOfInterestChanged();
    void exportPix4dProjectChanged();
    void photogramexportFastChanged();
    void exportPix4dTemplatesChanged();
    void outputDirectoryChanged();
    void frameCountChanged();

private:
    double m_startTime = 0.0;
    double m_endTime = 0.0;
    double m_interval = 1.0;
    bool m_exportPix4dProject = true;
    bool m_photogramexportFast = false;
    bool m_exportPix4dTemplates = false;
    QString m_outputDirectory;
    IVeldra* m_veldra;
    QPointer<FlightModel> m_flightModel;
};

} // namespace korv
