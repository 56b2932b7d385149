#include "GenericProxyModel.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

namespace korv {

namespace {

// Ends each cell's text in the kept texts of a row: a search text without it
// can match only within one cell.
constexpr QChar kCellEnd(0xFFFF);

/// Writes `value` as `digits` decimal digits, zeros first.
void appendDigits(QChar*& out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = QChar(u'0' + value % 10);
    out += digits;
}

/// The lowered ISO text (with milliseconds) of a date and time in UTC or
/// local time with a four-digit year, as QDateTime writes it; a null string
/// for any other.
QString lowerIsoText(const QDateTime& when)
{
    const Qt::TimeSpec zone = when.timeSpec();
    if (!when.isValid() || (zone != Qt::UTC && zone != Qt::LocalTime))
        return QString();
    const QDate date = when.date();
    if (date.year() < 0 || date.year() > 9999)
        return QString();
    const QTime time = when.time();
    // yyyy-mm-ddthh:mm:ss.zzz, and z in UTC
    QString text(zone == Qt::UTC ? 24 : 23, Qt::Uninitialized);
    QChar* out = text.data();
    appendDigits(out, date.year(), 4);
    *out++ = u'-';
    appendDigits(out, date.month(), 2);
    *out++ = u'-';
    appendDigits(out, date.day(), 2);
    *out++ = u't';
    appendDigits(out, time.hour(), 2);
    *out++ = u':';
    appendDigits(out, time.minute(), 2);
    *out++ = u':';
    appendDigits(out, time.second(), 2);
    *out++ = u'.';
    appendDigits(out, time.msec(), 3);
    if (zone == Qt::UTC)
        *out++ = u'z';
    return text;
}

/// Calls `take` with the lowered text of each cell of a source row under
/// role numbers 0 to `roles` - 1, leaving out empty texts and a value equal to
/// the one before it.
template<typename Take>
void forEachCellText(const QAbstractItemModel* source, int roles, int sourceRow, const QModelIndex& sourceParent,
                     Take take)
{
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
            QString text = GenericProxyModel::searchedText(value);
            if (!text.isEmpty())
                take(std::move(text));
        }
    }
}

} // namespace

GenericProxyModel::GenericProxyModel(QAbstractItemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
    sort(0, Qt::AscendingOrder);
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
    // Filtered before anyone hears of the new text (QML bindings are told
    // before any connection), so a view that switches to the proxy then
    // finds its rows ready.
    invalidateFilter();
    emit searchChanged();
}

void GenericProxyModel::setSourceModel(QAbstractItemModel* source)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    m_readAheadAsked = false;
    forgetAll();
    if (m_readAhead)
        m_readAhead->stop();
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
                        if (first > m_kept.size()) {
                            forgetAll();
                        } else {
                            m_kept.insert(first, last - first + 1, KeptRow());
                            readAheadFrom(first);
                        }
                    }),
            connect(source, &M::rowsRemoved, this,
                    [this](const QModelIndex& parent, int first, int last) {
                        if (parent.isValid())
                            return;
                        if (last >= m_kept.size()) {
                            forgetAll();
                        } else {
                            m_kept.remove(first, last - first + 1);
                            readAheadFrom(first);
                        }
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
    readAheadFrom(first);
}

void GenericProxyModel::forgetAll()
{
    m_kept.clear();
    m_roles = -1;
    readAheadFrom(0);
}

void GenericProxyModel::readAheadFrom(int row)
{
    m_readAheadRow = std::max(0, std::min(m_readAheadRow, row));
    // Once asked for, reading ahead goes on with the rows that arrive or
    // change later (a library still being listed), so a search still finds
    // them read.
    if (m_readAheadAsked && m_readAhead && !m_readAhead->isActive())
        m_readAhead->start();
}

QString GenericProxyModel::searchedText(const QVariant& value)
{
    // Dates are the slowest values to write through the general text form:
    // the usual ones are written here.
    if (value.userType() == QMetaType::QDateTime) {
        QString text = lowerIsoText(*static_cast<const QDateTime*>(value.constData()));
        if (!text.isNull())
            return text;
    }
    return value.toString().toLower();
}

QString GenericProxyModel::readTexts(int sourceRow, const QModelIndex& sourceParent) const
{
    QString texts;
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return texts;
    forEachCellText(source, roleCount(), sourceRow, sourceParent, [&texts](QString&& text) {
        texts.append(text);
        texts.append(kCellEnd);
    });
    return texts;
}

int GenericProxyModel::roleCount() const
{
    if (m_roles < 0)
        m_roles = int(sourceModel()->roleNames().size());
    return m_roles;
}

const QString& GenericProxyModel::keptTexts(int sourceRow) const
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
    if (m_needle.contains(kCellEnd)) {
        // A search text holding the cells' end mark is looked for cell by
        // cell, as the kept texts cannot tell it from the mark.
        bool found = false;
        forEachCellText(sourceModel(), roleCount(), sourceRow, sourceParent,
                        [this, &found](QString&& text) { found = found || text.contains(m_needle); });
        return found;
    }
    if (sourceParent.isValid())
        return readTexts(sourceRow, sourceParent).contains(m_needle);
    if (sourceRow < 0 || sourceRow >= sourceModel()->rowCount())
        return false;
    return keptTexts(sourceRow).contains(m_needle);
}

void GenericProxyModel::readAhead()
{
    if (!sourceModel() || readingAhead())
        return;
    if (!m_readAhead) {
        m_readAhead = new QTimer(this);
        m_readAhead->setSingleShot(true);
        m_readAhead->setInterval(0);
        connect(m_readAhead, &QTimer::timeout, this, &GenericProxyModel::readAheadSlice);
    }
    m_readAheadAsked = true;
    m_readAheadRow = 0;
    m_readAhead->start();
}

bool GenericProxyModel::readingAhead() const
{
    return m_readAhead && m_readAhead->isActive();
}

void GenericProxyModel::readAheadSlice()
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    const int rows = source->rowCount();
    QElapsedTimer slice;
    slice.start();
    while (m_readAheadRow < rows) {
        keptTexts(m_readAheadRow++);
        // The clock is read every few rows: a row takes microseconds.
        if (m_readAheadRow % 16 == 0 && slice.hasExpired(kReadAheadSliceMs))
            break;
    }
    if (m_readAheadRow < rows)
        m_readAhead->start();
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
