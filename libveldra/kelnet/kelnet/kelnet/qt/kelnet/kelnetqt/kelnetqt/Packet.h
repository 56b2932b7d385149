#pragma once

#include <QList>
#include <QMetaType>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <kelnetqt/Header.h>
#include <kelnetqt/Message.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// A packet: an id, a header and its messages. A Packet is a handle to shared
// data without copy-on-write: copies have the same id, and a change through
// any handle (header, messages) is seen through all of them. A new packet
// (made by a constructor other than the copy) takes the next id of one
// process-wide counter; ids are unique across threads.
class KELNETQT_EXPORT Packet
{
public:
    Packet();
    Packet(const Header& header, const QList<Message>& messages);
    virtual ~Packet();

    Packet(const Packet&) = default;
    Packet& operator=(const Packet&) = default;

    quint64 id() const { return m_data->id; }

    const Header& header() const { return m_data->header; }
    Header& editHeader() { return m_data->header; }
    void setHeader(const Header& header) { m_data->header = header; }

    const QList<Message>& messages() const { return m_data->messages; }
    void addMessage(const Message& message) { m_data->messages.append(message); }
    void addMessage(Message&& message) { m_data->messages.append(std::move(message)); }

    // Header plus messages; frame bytes are not counted.
    int size() const;

    // Equal headers and equal messages in order; ids are not compared.
    bool operator==(const Packet& other) const;
    bool operator!=(const Packet& other) const { return !(*this == other); }

private:
    // Made with its one reference already counted, which the handle adopts.
    struct Data : QSharedData
    {
        Data() { ref.storeRelaxed(1); }

        quint64 id = 0;
        Header header;
        QList<Message> messages;
    };
    // One reference count per block (copies of a handle touch it once).
    QExplicitlySharedDataPointer<Data> m_data;
};

} // namespace kelnetqt

Q_DECLARE_METATYPE(kelnetqt::Packet)
