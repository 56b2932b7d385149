#include "GenericProxyModel.h"

#include <algorithm>
#include <utility>

namespace korv {

GenericProxyModel::GenericProxyModel(QAbstractItemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
    sort(0, Qt::AscendingOrder);
    connect(this, &GenericProxyModel::searchChanged, this, &GenericProxyModel::invalidateFilter);
}

QString GenericProxyModel::search() const
{
    return m_search;
}

void GenericProxyModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    m_needle = search.toLower();
    emit searchChanged();
}

void GenericProxyModel::setSourceModel(QAbstractItemModel* source)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    forgetAll();
    if (source) {
        // Connected before the base class connects its own handlers, so the
        // kept texts follow a change before the changed rows are filtered.
        using M = QAbstractItemModel;
        m_sourceConnections = {
            connect(source, &M::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        if (!topLeft.parent().isValid())
                            forgetRows(topLeft.row(), bottomRight.row());
                    }),
            connect(source, &M::rowsInserted, this,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (parent.isValid())
                            return;
                        if (first > m_kept.size())
                            forgetAll();
                        else
                            m_kept.insert(first, last - first + 1, KeptRow());
                    }),
            connect(source, &M::rowsRemoved, this,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (parent.isValid())
                            return;
                        if (last >= m_kept.size())
                            forgetAll();
                        else
                            m_kept.remove(first, last - first + 1);
                    }),
            connect(source, &M::rowsMoved, this, &GenericProxyModel::forgetAll),
            connect(source, &M::layoutChanged, this, &GenericProxyModel::forgetAll),
            connect(source, &M::modelReset, this, &GenericProxyModel::forgetAll),
            connect(source, &M::columnsInserted, this, &GenericProxyModel::forgetAll),
            connect(source, &M::columnsRemoved, this, &GenericProxyModel::forgetAll),
            connect(source, &M::columnsMoved, this, &GenericProxyModel::forgetAll),
        };
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void GenericProxyModel::forgetRows(int first, int last)
{
    for (int row = std::max(first, 0); row <= last && row < m_kept.size(); ++row)
        m_kept[row] = KeptRow();
}

void GenericProxyModel::forgetAll()
{
    m_kept.clear();
    m_roles = -1;
}

QStringList GenericProxyModel::readTexts(int sourceRow, const QModelIndex& sourceParent) const
{
    QStringList texts;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return texts;
    // A model makes its role names anew at each call: read once.
    if (m_roles < 0)
        m_roles = int(source->roleNames().size());
    const int roles = m_roles;
    const int columns = source->columnCount();
    for (int column = 0; column < columns; ++column) {
        const QModelIndex index = source->index(sourceRow, column, sourceParent);
        QVariant previous;
        for (int role = 0; role < roles; ++role) {
            QVariant value = source->data(index, role);
            // Models often give one value under several roles (display and
            // edit): turned into text once.
            if (!value.isValid() || value == previous)
                continue;
            previous = value;
            QString text = value.toString().toLower();
            if (!text.isEmpty() && (texts.isEmpty() || texts.constLast() != text))
                texts.append(std::move(text));
        }
    }
    return texts;
}

const QStringList& GenericProxyModel::keptTexts(int sourceRow) const
{
    if (m_kept.size() != sourceModel()->rowCount())
        m_kept = QList<KeptRow>(sourceModel()->rowCount());
    KeptRow& kept = m_kept[sourceRow];
    if (!kept.read) {
        kept.texts = readTexts(sourceRow, QModelIndex());
        kept.read = true;
    }
    return kept.texts;
}

bool GenericProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_search.isEmpty() || !sourceModel())
        return false;
    const auto matches = [this](const QStringList& texts) {
        for (const QString& text : texts) {
            if (text.contains(m_needle))
                return true;
        }
        return false;
    };
    if (sourceParent.isValid())
        return matches(readTexts(sourceRow, sourceParent));
    if (sourceRow < 0 || sourceRow >= sourceModel()->rowCount())
        return false;
    return matches(keptTexts(sourceRow));
}

bool GenericProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Later source rows come first: a strict ordering, so a sort is defined.
    return left.row() > right.row();
}

QPointer<GenericProxyModelFactory> GenericProxyModelFactory::m_instance;

GenericProxyModelFactory::GenericProxyModelFactory(QObject* parent)
    : QObject(parent)
{
}

GenericProxyModel* GenericProxyModelFactory::create(QAbstractItemModel* source, QObject* parent)
{
    return new GenericProxyModel(source, parent);
}

GenericProxyModelFactory* GenericProxyModelFactory::get()
{
    if (!m_instance)
        m_instance = new GenericProxyModelFactory();
    return m_instance;
}

QObject* GenericProxyModelFactory::provider(const QQmlEngine*, const QJSEngine*)
{
    return get();
}

} // namespace korv
