#pragma once

#include <poiviewmodel/AnnotationModel.h>
#include <poiviewmodel/poiviewmodel_export.h>

#include <mission/IPicture.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace korv {

/// The point and line annotations of one picture, one row each, following
/// the picture's `annotationAdded` and `annotationRemoved`. Each row holds
/// an `AnnotationModel` (a child of the list) and the url of its QML
/// delegate.
///
/// Removal always goes through the picture: a row model's `remove` reaches
/// `deleteAnnotation` through a queued connection, which asks the picture to
/// remove the annotation; the picture's `annotationRemoved` then takes the
/// row away.
class POIVIEWMODEL_EXPORT AnnotationsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        DelegateUrlRole = Qt::UserRole + 1,
        AnnotationRole,
    };

    explicit AnnotationsModel(IPicture* picture, QObject* parent = nullptr);
    ~AnnotationsModel() override;

    Q_INVOKABLE int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Q_INVOKABLE QVariant data(const QModelIndex& index, int role = 0) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Adds a point annotation (labelled "Point <letters>") to the picture,
    /// after removing the annotations still pending.
    Q_INVOKABLE void createPointAnnotation();
    /// Adds a line annotation, measured or not ("Line …" or "Measurement …").
    Q_INVOKABLE void createLineAnnotation(bool measured);
    /// Asks for the removal of every annotation that is not ready yet.
    Q_INVOKABLE void clearPendingAnnotation() const;

public slots:
    void addAnnotation(korv::Annotation* annotation);
    void removeAnnotation(const korv::Annotation* annotation);

protected slots:
    void deleteAnnotation(korv::Annotation* annotation);

protected:
    /// "<type word> <letters>": the number in bijective base 26 (0 A, 25 Z,
    /// 26 AA, …) after the translated word of the type.
    static QString createAnnotationText(int number, Annotation::Type type, bool measured);
    void setNewAnnotationText(IPicture* picture, Annotation* annotation) const;

private:
    void create(Annotation* annotation);

    QPointer<IPicture> m_picture;
    QList<AnnotationModel*> m_rows;
};

} // namespace korv
