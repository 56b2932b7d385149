#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QSharedPointer>
#include <QSize>

class QQuickItem;
class QQuickItemGrabResult;

Q_DECLARE_LOGGING_CATEGORY(lcWidgetPlugin)

namespace korv {

/// Grabs an item at twice its size, or at the size given, and puts the
/// picture on the clipboard or into a file. `finished` is emitted as soon as
/// a grab is ready, before the picture is copied or saved. A null item, or
/// one that cannot be grabbed (not shown in a window), does nothing. The file
/// is written whole or not at all, in the format its extension names, and
/// only as a regular file (a device, a named pipe or a link to one is
/// refused); a
/// picture that cannot be written is logged as a warning and reported by
/// `failed` with a text that names the path and the reason; one written is
/// reported by `saved` with its path.
class ImageGrabberModel : public QObject
{
    Q_OBJECT

public:
    explicit ImageGrabberModel(QObject* parent = nullptr);
    ~ImageGrabberModel() override;

    Q_INVOKABLE void copyToClipboard(QQuickItem* item, const QSize& size = QSize());
    Q_INVOKABLE void exportToFile(QQuickItem* item, const QString& path, const QSize& size = QSize());

public slots:
    void copy();
    void save();

signals:
    void finished();
    void failed(const QString& message);
    void saved(const QString& path);

private:
    bool grab(QQuickItem* item, const QSize& size, void (ImageGrabberModel::*ready)());

    QSharedPointer<QQuickItemGrabResult> m_result;
    QString m_path;
};

} // namespace korv
