#pragma once

// A synthetic packet log of the whole protocol, for tests and for the
// fixtures of the subsystems that read recorded logs.
//
// The log is written the way a drone-side stack would record it: a
// glob::GlobalDispatcher sends every message through its families, a router
// hands the packets to an ExplicitLogger that lists all 39 families, so the
// file starts with one definition frame per family (in family id order) and
// then holds one packet per message, each with a timestamp (simulated time,
// from 0) and a sequence number.
//
// Content, in time order: first every message of every family once (in
// family id, then message id order, one every 100 µs), then for the given
// duration a timed mix of the streams a flight produces (Streams below).
// Every payload is filled with seeded pseudo-random content that reads back
// to an equal record, so the same seed always gives the same file.
//
// Beside the log, writeRecords() saves one JSON object per line for each
// message sent (see its comment), which readers in other languages compare
// with what they decode.

#include <kelnetqt/Identifier.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace syntheticlog {

// One message as it was sent.
struct SentMessage
{
    quint64 timeUs = 0;         // the header's timestamp
    kelnetqt::Identifier identifier;
    QString name;               // "Family.Message", as the registry names it
    QByteArray payload;         // the payload's binary form
    QVariant record;            // the payload record; invalid for a message without payload
};

struct Options
{
    int durationMs = 2000; // length of the timed mix
    quint32 seed = 1;
};

// One periodic stream of the timed mix: a message of a family at a rate.
struct Stream
{
    quint8 family;
    quint8 message;
    int hertz;
};

// The timed mix: three IMUs at 200 Hz, attitude and position at 50 Hz,
// camera state at 10 Hz, video frame sync at 30 Hz, thermal frames at 9 Hz,
// radiation at 1 Hz, point-cloud chunks at 20 Hz and logbook flights at 1 Hz.
QList<Stream> streams();

// Writes the log at path; returns the messages sent, in order, or an empty
// list with `error` set when the file could not be written.
QList<SentMessage> writeLog(const QString& path, const Options& options, QString* error = nullptr);

// Saves the messages at path, one JSON object per line:
// {"time_us", "family", "message", "name", "payload" (hexadecimal),
//  "record" (the record's JSON form, null without payload)}.
bool writeRecords(const QString& path, const QList<SentMessage>& messages, QString* error = nullptr);

} // namespace syntheticlog
