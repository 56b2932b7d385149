#pragma once

#include <cloudfakes/cloudfakes_export.h>

#include <cloudaccount/IFlightLogbookUploader.h>

namespace korv {

/// A logbook uploader that sends nothing: each `uploadFlight` is answered
/// within the call by `flightUploaded` (true only while both the network and
/// the service are "up", the default), then reported by `dataUploaded` with
/// what it was given, success or not.
class CLOUDFAKES_EXPORT TestFlightLogbookUploader : public IFlightLogbookUploader
{
    Q_OBJECT

public:
    explicit TestFlightLogbookUploader(QObject* parent);
    TestFlightLogbookUploader();
    ~TestFlightLogbookUploader() override;

    void uploadFlight(QString uid, const QString& flightJson) override;

    void setHasNetwork(bool hasNetwork);
    void setSucceeds(bool succeeds);

signals:
    void dataUploaded(QString uid, QString data);

protected:
    TestFlightLogbookUploader(QObjectPrivate& dd, QObject* parent);

private:
    bool m_hasNetwork = true;
    bool m_succeeds = true;
};

} // namespace korv
