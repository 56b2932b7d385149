#pragma once

#include <robot/robot_export.h>

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>

namespace korv {

/// A drone's flight logbook as the application has it: the logbook entries
/// (one JSON document per flight, in the order they were added) and whether
/// the whole logbook has arrived.
///
/// The live feed adds each flight it downloads, or reads from the logbook
/// database, and marks the logbook complete when the download ends; the
/// connected drone waits for `completeChanged` before it offers flights for
/// import.
class ROBOT_EXPORT FlightLogbook : public QObject
{
    Q_OBJECT
public:
    explicit FlightLogbook(QObject* parent = nullptr);
    ~FlightLogbook() override;

    /// Adds an entry from a JSON text. A text that is not a JSON object or
    /// array adds nothing: the warning "Could not read flight logbook
    /// entry:" with the parser's error (category "robot.default"), and false.
    bool add(const QString& json);
    /// Adds an entry; a null document adds nothing and gives false.
    bool add(const QJsonDocument& document);

    /// The entries, in the order they were added.
    const QList<QJsonDocument>& entries() const { return m_entries; }

    bool isComplete() const { return m_complete; }
    /// Emits `completeChanged` when the value changes, and only then.
    void setComplete(bool complete);

    /// Copies the entries and the completeness (without a signal);
    /// connections are not copied.
    void copyValuesFrom(const FlightLogbook& other);

signals:
    void completeChanged();

private:
    QList<QJsonDocument> m_entries;
    bool m_complete = false;
};

} // namespace korv
