#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QSharedPointer>

class QQuickItem;
class QQuickItemGrabResult;

Q_DECLARE_LOGGING_CATEGORY(lcWidgetPlugin)

namespace korv {

/// Grabs an item at twice its size and puts the picture on the clipboard or
/// into a file. `finished` is emitted as soon as a grab is ready, before the
/// picture is copied or saved. A null item, or one that cannot be grabbed
/// (not shown in a window), does nothing. A picture that cannot be written
/// is logged as a warning.
class ImageGrabberModel : public QObject
{
    Q_OBJECT

public:
    explicit ImageGrabberModel(QObject* parent = nullptr);
    ~ImageGrabberModel() override;

    Q_INVOKABLE void copyToClipboard(QQuickItem* item);
    Q_INVOKABLE void exportToFile(QQuickItem* item, const QString& path);

public slots:
    void copy();
    void save();

signals:
    void finished();

private:
    bool grab(QQuickItem* item, void (ImageGrabberModel::*ready)());

    QSharedPointer<QQuickItemGrabResult> m_result;
    QString m_path;
};

} // namespace korv
