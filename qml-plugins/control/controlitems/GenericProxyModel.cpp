#include "GenericProxyModel.h"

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

bool GenericProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_search.isEmpty())
        return false;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const int roles = int(source->roleNames().size());
    const int columns = source->columnCount();
    for (int column = 0; column < columns; ++column) {
        const QModelIndex index = source->index(sourceRow, column, sourceParent);
        // Models often give one shared text under several roles (display and
        // edit): a text already searched in this cell is not searched again.
        const QChar* searched = nullptr;
        for (int role = 0; role < roles; ++role) {
            const QVariant value = source->data(index, role);
            if (!value.isValid())
                continue;
            if (value.metaType().id() == QMetaType::QString) {
                // Compared in place, without a lowered copy.
                const QString& text = *static_cast<const QString*>(value.constData());
                if (text.isEmpty() || text.constData() == searched)
                    continue;
                if (text.contains(m_needle, Qt::CaseInsensitive))
                    return true;
                searched = text.constData();
            } else if (value.toString().contains(m_needle, Qt::CaseInsensitive)) {
                return true;
            }
        }
    }
    return false;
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
