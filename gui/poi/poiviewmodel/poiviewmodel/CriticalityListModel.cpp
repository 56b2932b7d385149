/*
 * Offers a fixed list of criticality levels to QML, filled once in the constructor. Each level is
 * looked up in a static table of text and colours, and get() collects the same values by role name
 * for callers that have a row number but no delegate.
 */
#include "CriticalityListModel.h"

#include <QColor>

namespace korv {

CriticalityListModel::CriticalityListModel(QObject* parent) : QAbstractListModel(parent)
{
    // The last row, 4, has to match the five levels assigned next.
    beginInsertRows(QModelIndex(), 0, 4);
    m_levels = {Criticality::None, Criticality::Low, Criticality::Medium, Criticality::High, Criticality::Critical};
    endInsertRows();
}

CriticalityListModel::~CriticalityListModel() = default;

int CriticalityListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_levels.size());
}

QVariant CriticalityListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_levels.size())
        return QVariant();
    const Criticality::Level level = m_levels.at(index.row());
    struct Look
    {
        const char* text;
        QColor textColor;
        QColor color;
    };
    // Indexed by the numeric value of the level, not by the row, so the entries must stay in the
    // order of the enum values. QColor ignores the alpha byte of a QRgb, so these colours are
    // opaque.
    static const Look looks[] = {
        {"None", QColor(QRgb(0x000000)), QColor(QRgb(0xffffff))},   {"Low", QColor(QRgb(0xffffff)), QColor(QRgb(0x0000ff))},
        {"Medium", QColor(QRgb(0x000000)), QColor(QRgb(0xffff00))}, {"High", QColor(QRgb(0x000000)), QColor(QRgb(0xfcba03))},
        {"Critical", QColor(QRgb(0xffffff)), QColor(QRgb(0xff0000))},
    };
    const Look& look = looks[level];
    switch (role) {
    // Both roles give the level as a plain number.
    case ModelDataRole:
    case CriticalityRole:
        return int(level);
    case TextRole:
        return QString::fromLatin1(look.text);
    case TextColorRole:
        return look.textColor;
    case ColorRole:
        return look.color;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> CriticalityListModel::roleNames() const
{
    return {{ModelDataRole, "modelData"},
            {TextRole, "text"},
            {TextColorRole, "textcolor"},
            {CriticalityRole, "criticality"},
            {ColorRole, "color"}};
}

QVariantMap CriticalityListModel::get(int row) const
{
    QVariantMap values;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
        const QModelIndex index = this->index(row, 0);
        // A row out of range still yields every key, so QML finds each name with an undefined
        // value.
        values.insert(QString::fromLatin1(role.value()), index.isValid() ? data(index, role.key()) : QVariant());
    }
    return values;
}

} // namespace korv
