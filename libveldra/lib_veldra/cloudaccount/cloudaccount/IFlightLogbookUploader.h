#pragma once

#include <cloudaccount/cloudaccount_export.h>

#include <QObject>
#include <QString>

class QObjectPrivate;

namespace korv {

/// Sends flight logbooks to the cloud; each `uploadFlight` is answered once
/// by `flightUploaded` with the same uid.
class CLOUDACCOUNT_EXPORT IFlightLogbookUploader : public QObject
{
    Q_OBJECT

public:
    explicit IFlightLogbookUploader(QObject* parent);
    IFlightLogbookUploader();
    ~IFlightLogbookUploader() override;

    virtual void uploadFlight(QString uid, const QString& flightJson) = 0;

signals:
    void flightUploaded(QString uid, bool success);

protected:
    IFlightLogbookUploader(QObjectPrivate& dd, QObject* parent);
};

} // namespace korv
