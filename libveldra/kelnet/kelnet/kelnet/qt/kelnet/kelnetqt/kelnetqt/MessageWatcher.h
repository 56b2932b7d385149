#pragma once

#include <QObject>
#include <QSharedPointer>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

// Reports the fate of a sent message. Every message has one, shared by all of
// its handles and by every Ptr handed out; the acknowledgement tracker
// finishes it.
class KELNETQT_EXPORT MessageWatcher : public QObject
{
    Q_OBJECT

public:
    using Ptr = QSharedPointer<MessageWatcher>;

    explicit MessageWatcher(QObject* parent = nullptr);

    bool isFinished() const { return m_finished; }
    bool isSuccess() const { return m_success; }

public slots:
    // Stores the outcome and emits success or failure; every call emits.
    void setFinished(bool success);

signals:
    void success();
    void failure();

private:
    bool m_finished = false;
    bool m_success = false;
};

} // namespace kelnetqt
