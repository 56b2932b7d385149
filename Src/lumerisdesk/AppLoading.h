#pragma once

#include <QObject>

/// Tells the program that the main window is ready: the main view sets
/// `loaded` once it has completed; the splash hides half a second later.
/// Writing the value it already holds emits nothing.
class AppLoading : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded MEMBER m_loaded NOTIFY loadedChanged)

public:
    explicit AppLoading(QObject* parent = nullptr);
    ~AppLoading() override;

signals:
    void loadedChanged();

private:
    bool m_loaded = false;
};
