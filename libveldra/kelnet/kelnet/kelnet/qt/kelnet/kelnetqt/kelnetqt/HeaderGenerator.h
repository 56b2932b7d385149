#pragma once

#include <QMap>
#include <QObject>
#include <kelnetqt/Header.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class ElapsedTimer;

// Makes the headers of outgoing packets from templates chosen by header id
// (id 0 is the default). A template's timestamp and sequence parts are filled
// in for every packet: the timestamp from the generator's clock, the sequence
// from one counter shared by all templates.
class KELNETQT_EXPORT HeaderGenerator : public QObject
{
    Q_OBJECT

public:
    explicit HeaderGenerator(QObject* parent = nullptr);

    // The template for id; a default header is inserted when there is none.
    Header& editHeader(int id);
    // A copy of the template for id with the current timestamp (when it has a
    // timestamp part) and the next sequence number (when it has a sequence part).
    Header nextHeader(int id);

    // Microseconds since the generator was made, moved by setCurrentTimestamp.
    quint64 currentTimestamp() const;
    void setCurrentTimestamp(quint64 microSeconds);
    void setNextSequenceId(quint16 sequence);

private:
    quint64 elapsedMicroSeconds() const;

    QMap<int, Header> m_templates;
    ElapsedTimer* m_clock;
    quint16 m_nextSequence = 0;
    quint64 m_offset = 0;
};

} // namespace kelnetqt
