#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QSortFilterProxyModel>

class QJSEngine;
class QQmlEngine;

namespace korv {

/// A search over every column of a source model: a row shows when the text
/// of any of its cells, under role numbers 0 to (number of role names - 1),
/// contains the search text in any letter case. An empty search shows no
/// row. Rows are kept in the reverse of the source order.
///
/// The texts of a top-level source row are read once and kept, lowered, until
/// the source changes that row (or its layout): typing a longer search does
/// not ask the source again.
class GenericProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    GenericProxyModel(QAbstractItemModel* source, QObject* parent);

    QString search() const;
    void setSearch(const QString& search);

    void setSourceModel(QAbstractItemModel* source) override;

signals:
    void searchChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    /// The distinct lowered texts of a source row's cells.
    QStringList readTexts(int sourceRow, const QModelIndex& sourceParent) const;
    /// `readTexts` of a top-level row, kept.
    const QStringList& keptTexts(int sourceRow) const;
    void forgetRows(int first, int last);
    void forgetAll();

    struct KeptRow
    {
        bool read = false;
        QStringList texts;
    };

    QString m_search;
    QString m_needle; // m_search lowered, once per search
    mutable QList<KeptRow> m_kept; // by top-level source row
    mutable int m_roles = -1; // the source's number of role names, once read
    QList<QMetaObject::Connection> m_sourceConnections;
};

/// Makes search proxies for QML; one process-wide instance, made again after
/// it was destroyed.
class GenericProxyModelFactory : public QObject
{
    Q_OBJECT

public:
    explicit GenericProxyModelFactory(QObject* parent = nullptr);

    Q_INVOKABLE korv::GenericProxyModel* create(QAbstractItemModel* source, QObject* parent = nullptr);

    static GenericProxyModelFactory* get();
    static QObject* provider(const QQmlEngine* engine, const QJSEngine* scriptEngine);

private:
    static QPointer<GenericProxyModelFactory> m_instance;
};

} // namespace korv
