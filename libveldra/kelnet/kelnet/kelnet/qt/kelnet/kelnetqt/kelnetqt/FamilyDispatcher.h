#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <kelbaseqt/Serializable.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class FamiliesVersion;

// The base of every message family class. It carries the family id and the
// version table the family serializes with (set when the family is added to a
// GlobalDispatcher), and reaches the dispatcher through its two signals:
// outgoing messages through sendMessage, decoded records through
// messageReceived.
class KELNETQT_EXPORT FamilyDispatcher : public QObject
{
    Q_OBJECT

public:
    explicit FamilyDispatcher(quint8 family, QObject* parent = nullptr);

    quint8 family() const { return m_family; }
    // The table to serialize with, or null before the family is added.
    const FamiliesVersion* versions() const { return m_versions; }
    void setVersions(const FamiliesVersion* versions);

    virtual quint16 familyVersion() const = 0;
    virtual quint16 familyHash() const = 0;
    virtual QString familyName() const = 0;
    virtual QString messageName(quint8 messageId) const = 0;
    virtual const QMap<quint8, QString>& supportedMessages() const = 0;
    // The family definition text (JSON).
    virtual QString definition() const = 0;

public slots:
    // Decodes one message of this family.
    virtual void receiveMessage(const kelnetqt::Message& message, const kelnetqt::Header& header) = 0;

signals:
    void sendMessage(const kelnetqt::Message& message, int defaultHeaderId = 0,
                     const kelnetqt::Header::OverrideFunc& overrideFunc = {});
    // The record lives only while the signal is delivered.
    void messageReceived(kelnetqt::Serializable* structure);

private:
    const quint8 m_family;
    const FamiliesVersion* m_versions = nullptr;
};

} // namespace kelnetqt
