#pragma once

#include <missionfakes/missionfakes_export.h>

#include <mission/IPointOfInterest.h>

namespace korv {

/// A point of interest that keeps what it is given.
///
/// It starts enabled, not loaded, with criticality None. The name, comment,
/// tag and enabled setters store and emit nothing; `setCriticality` emits
/// `criticalityChanged`. Snapshots are kept as pointers, not owned: adding
/// appends (also null or a repeat), removing drops every occurrence; both
/// emit their signal, then `snapshotsChanged`, and return true, also for a
/// snapshot that was not there. `copy` gives null; `reconstruct` only emits
/// `reconstructCalled`.
class MISSIONFAKES_EXPORT TestPointOfInterest : public IPointOfInterest
{
    Q_OBJECT

public:
    TestPointOfInterest(const QString& id, QObject* parent);
    ~TestPointOfInterest() override;

    const QString& id() const override { return m_id; }
    const QString& name() const override { return m_name; }
    void setName(const QString& name) override { m_name = name; }
    const QString& comment() const override { return m_comment; }
    void setComment(const QString& comment) override { m_comment = comment; }
    const QStringList& tags() const override { return m_tags; }
    void setTags(const QStringList& tags) override { m_tags = tags; }
    Criticality::Level criticality() const override { return m_criticality; }
    void setCriticality(const Criticality::Level& level) override;
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    const QList<ISnapshot*>& snapshots() const override { return m_snapshots; }
    bool addSnapshot(ISnapshot* snapshot) override;
    bool removeSnapshot(ISnapshot* snapshot) override;
    bool isLoaded() const override { return m_loaded; }
    IPointOfInterest* copy(QObject*) const override { return nullptr; }

    void setLoaded(bool loaded);

public slots:
    void reconstruct() override;

signals:
    void reconstructCalled();

private:
    const QString m_id;
    QString m_name;
    QString m_comment;
    QStringList m_tags;
    Criticality::Level m_criticality = Criticality::None;
    QList<ISnapshot*> m_snapshots;
    bool m_loaded = false;
    bool m_enabled = true;
};

} // namespace korv
