/*
 * Keeps one row model for each point or line annotation of a picture and lets the picture decide
 * what exists. Creating builds an annotation, labels it and gives it to the picture; the row
 * appears when the picture reports the addition. Removing runs the same way round, from the row
 * model's request to the picture and back to the row. Rows are therefore added and taken away in
 * answer to the picture's signals, apart from the first fill in the constructor.
 */
#include "AnnotationsModel.h"

#include "Logging_p.h"

#include <coretools/ObjectUtils.h>

namespace korv {

AnnotationsModel::AnnotationsModel(IPicture* picture, QObject* parent) : QAbstractListModel(parent), m_picture(picture)
{
    if (!picture)
        return;
    connect(picture, &IPicture::annotationAdded, this, &AnnotationsModel::addAnnotation);
    connect(picture, &IPicture::annotationRemoved, this, &AnnotationsModel::removeAnnotation);
    const QList<Annotation*> annotations = picture->annotations();
    for (Annotation* annotation : annotations)
        addAnnotation(annotation);
}

AnnotationsModel::~AnnotationsModel() = default;

int AnnotationsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AnnotationsModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    AnnotationModel* model = m_rows.at(index.row());
    if (!model) {
        qCDebug(lcPoiViewModel) << "Warning no annotation model found";
        return QVariant();
    }
    switch (role) {
    case AnnotationRole:
        return QVariant::fromValue(model);
    case DelegateUrlRole:
        return model->viewUrl();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> AnnotationsModel::roleNames() const
{
    return {{DelegateUrlRole, "delegateUrl"}, {AnnotationRole, "annotation"}};
}

void AnnotationsModel::addAnnotation(Annotation* annotation)
{
    if (!annotation)
        return;
    // The model stays null for other types, such as circles, and for an object whose class does
    // not match its type; those get no row.
    AnnotationModel* model = nullptr;
    if (annotation->type() == Annotation::Point) {
        if (auto* point = qobject_cast<PointAnnotation*>(annotation))
            model = new PointAnnotationModel(point, this);
    } else if (annotation->type() == Annotation::Line) {
        if (auto* line = qobject_cast<LineAnnotation*>(annotation))
            model = new LineAnnotationModel(line, this);
    }
    if (!model)
        return;
    const int row = int(m_rows.size());
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(model);
    // Queued because the removal deletes the model that emits the signal; a direct call would
    // destroy it while its remove() is still running.
    connect(model, &AnnotationModel::deleteAnnotation, this, &AnnotationsModel::deleteAnnotation, Qt::QueuedConnection);
    endInsertRows();
}

void AnnotationsModel::removeAnnotation(const Annotation* annotation)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        // Matches by address through the model's guarded pointer, so the annotation must still be
        // alive when its removal is reported.
        if (m_rows.at(row)->annotation() != annotation)
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        AnnotationModel* model = m_rows.takeAt(row);
        ObjectUtils::deleteIfOwned(model, this);
        endRemoveRows();
        return;
    }
}

void AnnotationsModel::deleteAnnotation(Annotation* annotation)
{
    if (m_picture && annotation)
        m_picture->removeAnnotation(annotation);
}

void AnnotationsModel::clearPendingAnnotation() const
{
    // Loops over a copy, so the iteration stays valid even if m_rows changes meanwhile.
    const QList<AnnotationModel*> rows = m_rows;
    for (AnnotationModel* model : rows) {
        if (!model->ready())
            model->remove();
    }
}

void AnnotationsModel::createPointAnnotation()
{
    if (!m_picture)
        return;
    // The requests are queued, so the old pending annotations go only after the new one is added.
    // Each request carries its own annotation, so the new one is not caught by it.
    clearPendingAnnotation();
    create(new PointAnnotation(m_picture->properties(), m_picture));
}

void AnnotationsModel::createLineAnnotation(bool measured)
{
    if (!m_picture)
        return;
    clearPendingAnnotation();
    auto* line = new LineAnnotation(m_picture->properties(), m_picture);
    // Must come before create(), which reads the flag to choose between "Line" and "Measurement".
    line->setMeasured(measured);
    create(line);
}

void AnnotationsModel::create(Annotation* annotation)
{
    // The text is set before the picture gets the annotation, so the new row starts with its
    // label.
    setNewAnnotationText(m_picture, annotation);
    m_picture->addAnnotation(annotation);
}

QString AnnotationsModel::createAnnotationText(int number, Annotation::Type type, bool measured)
{
    QString word;
    switch (type) {
    case Annotation::Generic:
        word = tr("Annotation");
        break;
    case Annotation::Point:
        word = tr("Point");
        break;
    case Annotation::Line:
        word = measured ? tr("Measurement") : tr("Line");
        break;
    case Annotation::Circle:
        word = tr("Circle");
        break;
    }
    QString letters;
    int n = number;
    // Letters are found from last to first. For 27, 27 % 26 = 1 gives B, then (27 - 26) / 26 = 0
    // gives A: "AB". Likewise 701 gives "ZZ" and 702 "AAA". Subtracting 26 before dividing is what
    // makes 26 "AA" and not "BA".
    while (true) {
        letters.prepend(QChar(u'A' + n % 26));
        if (n <= 25)
            break;
        n = (n - 26) / 26;
    }
    return QStringLiteral("%1 %2").arg(word, letters);
}

void AnnotationsModel::setNewAnnotationText(IPicture* picture, Annotation* annotation) const
{
    const auto* line = qobject_cast<LineAnnotation*>(annotation);
    const bool measured = line && line->isMeasured();
    annotation->setText(createAnnotationText(picture->createAnnotationId(), annotation->type(), measured));
}

} // namespace korv
