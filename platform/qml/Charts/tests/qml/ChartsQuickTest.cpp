// QML tests of the Charts module.
#include <veldraquicktest/QuickTestSupport.h>

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardItemModel>
#include <QVariantList>

namespace {

/// Table models for the series, made from QML.
class ChartsTestHelper : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// A two-column table, one row per [x, y] pair, owned by the helper.
    Q_INVOKABLE QObject* table(const QVariantList& points)
    {
        // Having a parent also keeps the QML engine from taking ownership of the returned object
        // and garbage-collecting it.
        auto* model = new QStandardItemModel(0, 2, this);
        // A missing coordinate reads as 0, so [5] becomes the row (5, 0).
        for (const QVariant& point : points)
            appendRow(model, point.toList().value(0).toDouble(), point.toList().value(1).toDouble());
        return model;
    }

    Q_INVOKABLE void appendRow(QObject* table, double x, double y)
    {
        // Null or an object of another type fails the cast, and the call then does nothing.
        auto* model = qobject_cast<QStandardItemModel*>(table);
        if (!model)
            return;
        auto* xItem = new QStandardItem();
        // The value is stored as a double, not as text, so readers of the display role get a
        // number.
        xItem->setData(x, Qt::DisplayRole);
        auto* yItem = new QStandardItem();
        yItem->setData(y, Qt::DisplayRole);
        model->appendRow({xItem, yItem});
    }

    Q_INVOKABLE void setCell(QObject* table, int row, int column, double value)
    {
        // A cell outside the table gives an invalid index, which setData() refuses: column 2 of a
        // two-column table changes nothing.
        if (auto* model = qobject_cast<QStandardItemModel*>(table))
            model->setData(model->index(row, column), value, Qt::DisplayRole);
    }
};

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        veldra::installQuickTestSupport(engine);
        // The engine is the helper's parent, so the helper and its tables live as long as the
        // engine.
        engine->rootContext()->setContextProperty(QStringLiteral("helper"), new ChartsTestHelper(engine));
    }
};

} // namespace

VELDRA_QUICK_TEST_MAIN(charts_qml, Setup)

#include "ChartsQuickTest.moc"
