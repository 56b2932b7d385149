#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QSortFilterProxyModel>
#include <QTimer>

class QJSEngine;
class QQmlEngine;

namespace korv {

/// A search over every column of a source model: a row shows when the text
/// of any of its cells, under role numbers 0 to (number of role names - 1),
/// contains the search text in any letter case. An empty search shows no
/// row. Rows are kept in the reverse of the source order. A new search text
/// is applied (the rows filtered again) before `searchChanged` is emitted.
///
/// The texts of a top-level source row are read once and kept, lowered, until
/// the source changes that row (or its layout): typing a longer search does
/// not ask the source again. `readAhead` reads them before a search needs
/// them, a slice of rows per turn of the event loop, so a first search over
/// many rows does not hold the loop for the whole read.
class GenericProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)

public:
    GenericProxyModel(QAbstractItemModel* source, QObject* parent);

    QString search() const;
    void setSearch(const QString& search);

    void setSourceModel(QAbstractItemModel* source) override;

    /// Starts reading the texts of the top-level rows not yet kept, a slice
    /// of about `kReadAheadSliceMs` per turn of the event loop, until every
    /// row is kept; a search meanwhile reads the rest itself. Rows that the
    /// source adds or changes later are read the same way, until the source
    /// model is replaced. Does nothing while a read-ahead runs. What the
    /// proxy shows does not change.
    Q_INVOKABLE void readAhead();
    /// Whether a read-ahead has rows left to read.
    Q_INVOKABLE bool readingAhead() const;

    /// The text a cell's value is searched in: its text form
    /// (`QVariant::toString`), lowered.
    static QString searchedText(const QVariant& value);

    static constexpr int kReadAheadSliceMs = 8;

signals:
    void searchChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    /// The lowered texts of a source row's cells, one after the other, each
    /// followed by an end mark.
    QString readTexts(int sourceRow, const QModelIndex& sourceParent) const;
    /// `readTexts` of a top-level row, kept.
    const QString& keptTexts(int sourceRow) const;
    /// The source's number of role names, read once (a model makes its role
    /// names anew at each call).
    int roleCount() const;
    void readAheadSlice();
    /// A running read-ahead looks at the rows from `row` on again: they
    /// changed, or moved.
    void readAheadFrom(int row);
    void forgetRows(int first, int last);
    void forgetAll();

    struct KeptRow
    {
        bool read = false;
        QString texts;
    };

    QString m_search;
    QString m_needle; // m_search lowered, once per search
    mutable QList<KeptRow> m_kept; // by top-level source row
    mutable int m_roles = -1; // the source's number of role names, once read
    QList<QMetaObject::Connection> m_sourceConnections;
    QTimer* m_readAhead = nullptr; // made on the first read-ahead
    int m_readAheadRow = 0; // the next row the read-ahead looks at
    bool m_readAheadAsked = false; // rows that arrive or change are read ahead too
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
