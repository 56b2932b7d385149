#pragma once

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <kelbaseqt/Serializable.h>
#include <kelnetqt/Identifier.h>
#include <kelnetqt/MessageWatcher.h>
#include <kelnetqt/kelnetqt_export.h>

#include <mutex>

namespace kelnetqt {

// A message of a packet: its identifier and its content (the payload record's
// binary form). A Message is a handle: copies share identifier, content and
// watcher, and a change through one handle is seen through all (no
// copy-on-write).
//
// The content of a received message refers into the bytes of its frame: the
// messages of one frame share one block, which lives as long as any of them
// or any copy of a content does. The bytes are copied only when a copy of a
// content is changed.
class KELNETQT_EXPORT Message : public Serializable
{
public:
    Message();
    Message(const Identifier& identifier, const QByteArray& content);
    Message(const Identifier& identifier, QByteArray&& content);

    const Identifier& identifier() const { return m_data->identifier; }
    const QByteArray& content() const { return m_data->content; }
    // The watcher shared by every handle of this message, made on first use
    // (a received message never needs one). Safe when threads ask at once.
    MessageWatcher::Ptr watcher() const;

    // Content plus the two identifier bytes.
    int size() const { return int(m_data->content.size()) + Identifier::Size; }

    // Identifiers and contents are compared; watchers are not.
    bool operator==(const Message& other) const;
    bool operator!=(const Message& other) const { return !(*this == other); }

    using Serializable::fromBinary;
    using Serializable::toBinary;
    // The identifier, then the content bytes without a length.
    void toBinary(QDataStream& stream, const SerializationVersion* versions) const override;
    // The identifier, then every remaining byte of the stream as content.
    bool fromBinary(QDataStream& stream, const SerializationVersion* versions) override;
    // "Message: (0xfa, 0x02), 01:0a"
    QString toString() const override;

private:
    // Made with its one reference already counted, which the handle adopts.
    struct Data : QSharedData
    {
        Data() { ref.storeRelaxed(1); }

        Identifier identifier;
        QByteArray content;
        std::once_flag watcherMade;
        MessageWatcher::Ptr watcher;
    };
    // One reference count per block (copies of a handle touch it once).
    QExplicitlySharedDataPointer<Data> m_data;
};

} // namespace kelnetqt
