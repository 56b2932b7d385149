#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/MessageWatcher.h>

namespace kelnettest {

// A message family for tests of the runtime: it sends raw contents under any
// message id, keeps every message it receives with its header, and calls
// onReceive for each of them.
class TestFamily : public kelnetqt::FamilyDispatcher
{
public:
    struct Received
    {
        kelnetqt::Message message;
        kelnetqt::Header header;
    };

    explicit TestFamily(quint8 id, QObject* parent = nullptr)
        : kelnetqt::FamilyDispatcher(id, parent)
    {
    }

    quint16 familyVersion() const override { return 1; }
    quint16 familyHash() const override { return 0x7E57; }
    QString familyName() const override { return QStringLiteral("TestFamily%1").arg(family()); }
    QString messageName(quint8 messageId) const override
    {
        return supportedMessages().value(messageId, QStringLiteral("Unknown(0x%1)").arg(messageId, 2, 16, QLatin1Char('0')));
    }
    const QMap<quint8, QString>& supportedMessages() const override
    {
        static const QMap<quint8, QString> messages{{1, QStringLiteral("Ping")}, {2, QStringLiteral("Pong")}};
        return messages;
    }
    QString definition() const override
    {
        if (!definitionText.isNull())
            return definitionText;
        return QStringLiteral(R"({"id":%1,"name":"Test%1","prefix":"t%1","version":1,"structs":[],"messages":[]})")
            .arg(family());
    }

    void receiveMessage(const kelnetqt::Message& message, const kelnetqt::Header& header) override
    {
        ++count;
        if (keepReceived)
            received.append({message, header});
        if (onReceive)
            onReceive(message, header);
    }

    // Sends content as message messageId of this family; returns its watcher.
    kelnetqt::MessageWatcher::Ptr send(quint8 messageId, const QByteArray& content = {}, int defaultHeaderId = 0,
                                       const kelnetqt::Header::OverrideFunc& overrideFunc = {})
    {
        const kelnetqt::Message message(kelnetqt::Identifier(family(), messageId), content);
        emit sendMessage(message, defaultHeaderId, overrideFunc);
        return message.watcher();
    }

    QString definitionText; // null: a small definition of its own
    quint64 count = 0;
    bool keepReceived = true;
    QList<Received> received;
    std::function<void(const kelnetqt::Message&, const kelnetqt::Header&)> onReceive;
};

} // namespace kelnettest
