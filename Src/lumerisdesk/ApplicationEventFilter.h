#pragma once

#include <QCoreApplication>
#include <QObject>

namespace lumerisdesk {

/// An event filter of the whole application from its construction to its
/// destruction: a subclass says what it looks at in `eventFilter`.
class ApplicationEventFilter : public QObject
{
public:
    explicit ApplicationEventFilter(QObject* parent = nullptr) : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ApplicationEventFilter() override
    {
        if (QCoreApplication* application = QCoreApplication::instance())
            application->removeEventFilter(this);
    }
    ApplicationEventFilter(const ApplicationEventFilter&) = delete;
    ApplicationEventFilter& operator=(const ApplicationEventFilter&) = delete;
};

} // namespace lumerisdesk
