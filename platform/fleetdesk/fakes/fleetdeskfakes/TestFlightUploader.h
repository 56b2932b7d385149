#pragma once

#include <fleetdeskfakes/fleetdeskfakes_export.h>

#include <fleetdesk/IFlightUploader.h>

namespace korv {

/// An in-memory flight uploader: every upload succeeds and is remembered,
/// and the remote side holds exactly the names given to `setRemoteObjects`.
///
/// Unlike a real uploader it sends nothing anywhere and never fails; an
/// upload replaces the remembered map (it is not merged with the previous
/// one), while `totalUploads` counts every object of every upload. Copies and
/// moves take all three members; a moved-from fake keeps its count.
class FLEETDESKFAKES_EXPORT TestFlightUploader : public IFlightUploader
{
public:
    TestFlightUploader();
    TestFlightUploader(const TestFlightUploader& other);
    TestFlightUploader(TestFlightUploader&& other) noexcept;
    TestFlightUploader& operator=(const TestFlightUploader& other);
    TestFlightUploader& operator=(TestFlightUploader&& other) noexcept;
    ~TestFlightUploader() override;

    QSet<QString> listRemoteObjects() const override;
    bool uploadObjects(const QMap<QString, QString>& objects) override;

    void setRemoteObjects(const QSet<QString>& objects);
    /// The objects of the last upload.
    QMap<QString, QString> uploadedObjects();
    /// The number of objects of every upload since construction.
    int totalUploads() const;

private:
    QSet<QString> m_remoteObjects;
    QMap<QString, QString> m_uploadedObjects;
    int m_totalUploads = 0;
};

} // namespace korv
