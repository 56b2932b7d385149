// QML tests of the Control module: the plug-in loaded from bin/plugins, its
// documents, its native types and its resources.
#include <veldraquicktest/QuickTestSupport.h>

#include <colorsmodel/PalettesManager.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QDirIterator>
#include <QImageReader>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QtMessageHandler previousHandler = nullptr;
int warnings = 0;

/// Counts the warnings the QML engine and the module write while tests run.
void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        ++warnings;
    previousHandler(type, context, message);
}

/// What the QML side asks of C++.
class ControlTestHelper : public QObject
{
    Q_OBJECT

public:
    ControlTestHelper(const QString& folder, QObject* parent) : QObject(parent), m_folder(folder) { m_clock.start(); }

    /// The names of the QML documents under qrc:/control/qml/.
    Q_INVOKABLE QStringList resourceDocuments() const
    {
        QStringList names;
        QDirIterator it(QStringLiteral(":/control/qml"), {QStringLiteral("*.qml")}, QDir::Files);
        while (it.hasNext()) {
            it.next();
            names.append(it.fileInfo().completeBaseName());
        }
        names.sort();
        return names;
    }

    Q_INVOKABLE int warningCount() const { return warnings; }

    Q_INVOKABLE bool resourceExists(const QString& path) const { return QFile::exists(path); }

    /// Width and height of an image file as ImageMagick's identify reads
    /// them ("600x400"), or "" when identify is missing or fails.
    Q_INVOKABLE QString identify(const QString& path) const
    {
        if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
            return QString();
        QProcess process;
        process.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%wx%h"), path});
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    /// The size of the image on the clipboard ("0x0" when there is none).
    Q_INVOKABLE QString clipboardImageSize() const
    {
        const QImage image = QGuiApplication::clipboard()->image();
        return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
    }
    Q_INVOKABLE void clearClipboard() { QGuiApplication::clipboard()->clear(); }

    /// A press and release of `button` at (x, y) of the item, stamped with
    /// the real time: QTest's own clicks are stamped a double-click
    /// interval apart, so they never make a quick series of taps.
    Q_INVOKABLE void tap(QQuickItem* item, qreal x, qreal y, int button)
    {
        QQuickWindow* window = item ? item->window() : nullptr;
        if (!window)
            return;
        const QPointF local = item->mapToScene(QPointF(x, y));
        const QPointF global = window->mapToGlobal(local);
        const auto which = static_cast<Qt::MouseButton>(button);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, which, which, Qt::NoModifier);
        press.setTimestamp(static_cast<quint64>(m_clock.elapsed()));
        QCoreApplication::sendEvent(window, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, which, Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(static_cast<quint64>(m_clock.elapsed()) + 1);
        QCoreApplication::sendEvent(window, &release);
    }

    Q_INVOKABLE void setDark(bool dark) { korv::PalettesManager::get()->setDark(dark); }

    /// A path in the program's own temporary folder.
    Q_INVOKABLE QString tempPath(const QString& name) const { return QDir(m_folder).filePath(name); }

    /// A table of flights for search tests.
    Q_INVOKABLE QObject* flightTable(QObject* parent)
    {
        auto* model = new QStandardItemModel(0, 2, parent);
        const QStringList names = {QStringLiteral("Morning flight"), QStringLiteral("survey"),
                                   QStringLiteral("Evening FLIGHT"), QStringLiteral("bridge")};
        for (const QString& name : names)
            model->appendRow({new QStandardItem(name), new QStandardItem(QStringLiteral("x"))});
        return model;
    }

private:
    QString m_folder;
    QElapsedTimer m_clock;
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        if (!previousHandler)
            previousHandler = qInstallMessageHandler(countWarnings);
        engine->rootContext()->setContextProperty(QStringLiteral("helper"),
                                                  new ControlTestHelper(m_folder.path(), engine));
        // An opaque square icon, so that what covers or cuts it shows.
        const QString icon = m_folder.filePath(QStringLiteral("solid-icon.png"));
        QImage solid(64, 64, QImage::Format_ARGB32);
        solid.fill(Qt::black);
        if (!m_folder.isValid() || !solid.save(icon))
            qFatal("Cannot write the test icon %s", qPrintable(icon));
        engine->rootContext()->setContextProperty(QStringLiteral("iconPath"), QUrl::fromLocalFile(icon).toString());
    }

private:
    // What the tests write, removed when the program ends.
    QTemporaryDir m_folder;
};

} // namespace

VELDRA_QUICK_TEST_MAIN(control_qml, Setup)

#include "ControlQuickTest.moc"
