#pragma once

#include <importfakes/importfakes_export.h>

#include <ingest/IRobotStoragesManager.h>

namespace korv {

/// The storages of a drone as three folders set by the test.
///
/// The roots go into a path translation table under the model-3 prefixes of
/// `Tarvo3StoragesManager` (a root never set reads as empty). `isReady` asks
/// the disk whether the camera, the avionics and the OBC roots exist, in that
/// order, stopping at the first that does not. The storage state is edited
/// directly (`editStoragesState`). Unlike a real manager, nothing changes on
/// its own and no signal is ever emitted. `setupFileManager` hands the roots
/// that are set to the file manager, as the real manager hands its own.
class IMPORTFAKES_EXPORT TestRobotStoragesManager : public IRobotStoragesManager
{
    Q_OBJECT

public:
    TestRobotStoragesManager();
    explicit TestRobotStoragesManager(QObject* parent);
    ~TestRobotStoragesManager() override;

    bool isReady() const override;
    StoragesState storagesState() const override { return m_state; }
    QString cameraRoot() const override;
    QString obcRoot() const override;
    QString avionicsRoot() const override;
    const StoragePathTranslation& pathTranslations() const override { return m_translations; }
    void setupFileManager(FileManager* fileManager) const override;

    void setCameraRoot(const QString& path);
    void setObcRoot(const QString& path);
    void setAvionicsRoot(const QString& path);
    StoragesState& editStoragesState() { return m_state; }

protected:
    TestRobotStoragesManager(QObjectPrivate& dd, QObject* parent);

private:
    StoragePathTranslation m_translations;
    StoragesState m_state;
};

} // namespace korv
