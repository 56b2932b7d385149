#pragma once

// Helpers of the device and payload family tests: what a family hands to its
// dispatcher, and a message delivered to a family as the dispatcher would.

#include "FamilyChecks.h"

#include <kelnetqt/FamiliesVersion.h>
#include <kelnetqt/FamilyDispatcher.h>
#include <kelnetqt/Header.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/Message.h>

#include <QList>
#include <QObject>

#include <functional>

namespace devicetest {

// The messages that `family` hands to its dispatcher while `send` runs.
inline QList<kelnetqt::Message> sentBy(kelnetqt::FamilyDispatcher& family, const std::function<void()>& send)
{
    QList<kelnetqt::Message> sent;
    const QMetaObject::Connection connection =
        QObject::connect(&family, &kelnetqt::FamilyDispatcher::sendMessage,
                         [&sent](const kelnetqt::Message& message) { sent.append(message); });
    send();
    QObject::disconnect(connection);
    return sent;
}

// The content of the one message that `send` makes `family` send, checking
// its identifier.
inline QByteArray payloadOf(kelnetqt::FamilyDispatcher& family, quint8 messageId, const std::function<void()>& send)
{
    const QList<kelnetqt::Message> sent = sentBy(family, send);
    EXPECT_EQ(sent.size(), 1);
    if (sent.size() != 1)
        return {};
    EXPECT_EQ(sent.first().identifier(), kelnetqt::Identifier(family.family(), messageId));
    return sent.first().content();
}

// Delivers a message of `family` with that id and content.
inline void deliver(kelnetqt::FamilyDispatcher& family, quint8 messageId, const QByteArray& content)
{
    family.receiveMessage(kelnetqt::Message(kelnetqt::Identifier(family.family(), messageId), content),
                          kelnetqt::Header());
}

} // namespace devicetest
