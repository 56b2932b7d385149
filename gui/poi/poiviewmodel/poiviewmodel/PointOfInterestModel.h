#pragma once

#include <poiviewmodel/SnapshotListModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/IPointOfInterest.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace korv {

/// One point of interest for its editor page: its fields and tags, its
/// snapshots, the snapshot being shown, and removal. Every read goes to the
/// point; writes are handed to it and come back through its signals. Once
/// the point is removed or destroyed, reads give empty values (`enabled`
/// true, criticality `None`) and writes do nothing.
///
/// `currentSnapshot` is the first snapshot listed until QML sets another;
/// when the snapshot model it names is deleted (its snapshot was removed),
/// it reads null and `currentSnapshotChanged` is emitted.
class POIVIEWMODEL_EXPORT PointOfInterestModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(korv::SnapshotListModel* snapshots READ snapshots CONSTANT)
    Q_PROPERTY(QString image READ image NOTIFY imageChanged)
    Q_PROPERTY(korv::SnapshotModel* currentSnapshot READ currentSnapshot WRITE setCurrentSnapshot NOTIFY
                   currentSnapshotChanged)
    Q_PROPERTY(korv::Criticality::Level criticality READ criticality WRITE setCriticality NOTIFY criticalityChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY tagsChanged)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    PointOfInterestModel(IPointOfInterest* poi, QObject* parent = nullptr);
    ~PointOfInterestModel() override;

    IPointOfInterest* poi() const { return m_poi; }
    SnapshotListModel* snapshots() const { return m_snapshots; }

    QString name() const;
    void setName(const QString& name);
    QString comment() const;
    void setComment(const QString& comment);
    /// Always empty.
    QString image() const { return QString(); }
    SnapshotModel* currentSnapshot() const { return m_currentSnapshot; }
    void setCurrentSnapshot(SnapshotModel* snapshot);
    Criticality::Level criticality() const;
    void setCriticality(Criticality::Level level);
    QStringList tags() const;
    QString id() const;
    bool enabled() const;
    void setEnabled(bool enabled);

    /// Asks the library to delete the point.
    Q_INVOKABLE void remove();
    /// Appends the tag to the point's tags (also when it is there already).
    Q_INVOKABLE void addTag(const QString& tag);
    /// Removes the first tag equal to `tag`; the list is written back even
    /// when none matched.
    Q_INVOKABLE void removeTag(const QString& tag);

signals:
    void nameChanged();
    void commentChanged();
    void imageChanged();
    void currentSnapshotChanged();
    void removed();
    void criticalityChanged();
    void tagsChanged();
    void close();
    void enabledChanged();

protected slots:
    void onPointOfInterestDestroyed();

private:
    /// Holds `snapshot` as current and follows its deletion.
    void holdCurrent(SnapshotModel* snapshot);

    QPointer<IPointOfInterest> m_poi;
    SnapshotListModel* m_snapshots;
    QPointer<SnapshotModel> m_currentSnapshot;
    QMetaObject::Connection m_currentDestroyed;
    QMetaObject::Connection m_snapshotRemoved;
};

} // namespace korv
