#pragma once

#include <missionfakes/missionfakes_export.h>

#include <mission/IPicture.h>

namespace korv {

/// A picture that keeps what it is given and computes nothing.
///
/// `setSources` emits `sourcesSet` with its arguments, then keeps the visible
/// image as the resulting image. Annotations are kept as pointers, not
/// owned: adding appends (also null or a repeat), removing drops every
/// occurrence; both emit their signal and return true, also for an
/// annotation that was not there, and nothing is deleted. Annotation
/// numbers and the revision are always 0; `copy` gives null. The loaded flag
/// changes only through `setLoaded`, which always emits `loadedChanged`.
class MISSIONFAKES_EXPORT TestPicture : public IPicture
{
    Q_OBJECT

public:
    explicit TestPicture(QObject* parent = nullptr);
    ~TestPicture() override;

    void setSources(const QImage& visible, const QImage& thermal, CameraType cameraType,
                    const Length& resolutionPerPx) override;
    QImage resultingImage() const override { return m_image; }
    const PictureProperties* properties() const override { return m_properties; }
    PictureProperties* editProperties() override { return m_properties; }
    const QList<Annotation*>& annotations() const override { return m_annotations; }
    bool addAnnotation(Annotation* annotation) override;
    bool removeAnnotation(Annotation* annotation) override;
    int createAnnotationId() override { return 0; }
    int nextAnnotationId() const override { return 0; }
    void setNextAnnotationId(int) override {}
    bool isLoaded() const override { return m_loaded; }
    IPicture* copy(QObject*) const override { return nullptr; }
    int revId() const override { return 0; }

    void setLoaded(bool loaded);

signals:
    void sourcesSet(const QImage& originalImage, const QImage& originalThermal, korv::CameraType cameraType,
                    const korv::Length& resolutionPerPx);

private:
    QImage m_image;
    QList<Annotation*> m_annotations;
    bool m_loaded = false;
    PictureProperties* m_properties;
};

} // namespace korv
