// drawAnnotations of 100 annotations (50 labelled points, 50 measured lines)
// on a 3840 × 2160 picture, beside the same lines, markers and label boxes
// drawn straight with QPainter (no annotations, conversions or unit models).
#include <missiondraw/AnnotationGraphics.h>

#include <mission/IPicture.h>

#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Width = 3840;
constexpr int Height = 2160;
constexpr int Pairs = 50;

// Spreads the shapes by a fixed rule instead of random numbers, so both benchmarks draw at the
// same places on every run. x stays within 100 to 3739 and y within 100 to 2059. For i = 50, 3650
// % 3640 is 10 and 6550 % 1960 is 670, giving (110, 770).
QPointF pointAt(int i)
{
    return QPointF(100 + (i * 73) % (Width - 200), 100 + (i * 131) % (Height - 200));
}

QLineF lineAt(int i)
{
    const QPointF start = pointAt(i + Pairs);
    return QLineF(start, start + QPointF(150 + i % 7 * 20, 40 + i % 5 * 30));
}

void BM_DrawAnnotations(benchmark::State& state)
{
    korv::Picture picture(QImage(Width, Height, QImage::Format_RGB32));
    // With 1 mm to a pixel, a length in pixels is also its number of millimetres, which the label
    // text in the other benchmark relies on.
    picture.editProperties()->setPixelLength(korv::Length(1, korv::mm, true));
    std::vector<std::unique_ptr<korv::Annotation>> owned;
    QList<korv::Annotation*> annotations;
    for (int i = 0; i < Pairs; ++i) {
        auto point = std::make_unique<korv::PointAnnotation>(picture.properties());
        point->setPosition(pointAt(i));
        point->setText(QStringLiteral("Point %1").arg(i));
        auto line = std::make_unique<korv::LineAnnotation>(picture.properties());
        line->setLine(lineAt(i));
        line->setMeasured(true);
        line->setText(QStringLiteral("Line %1").arg(i));
        // The raw pointers are taken before the moves below, which leave point and line null. The
        // objects themselves stay in place, so the pointers hold as long as owned does.
        annotations << point.get() << line.get();
        owned.push_back(std::move(point));
        owned.push_back(std::move(line));
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    for (auto _ : state)
        korv::PictureGraphics::drawAnnotations(image, annotations);
    state.SetItemsProcessed(state.iterations() * annotations.size());
}
BENCHMARK(BM_DrawAnnotations)->Unit(benchmark::kMillisecond);

QPen pen(const QColor& color, qreal width)
{
    return QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

void marker(QPainter& painter, const QPointF& centre)
{
    painter.save();
    painter.translate(centre);
    const QLineF ticks[] = {{0, 15, 0, 25}, {0, -15, 0, -25}, {15, 0, 25, 0}, {-15, 0, -25, 0}};
    painter.setPen(pen(Qt::black, 5));
    painter.drawLines(ticks, 4);
    // White 3 wide over black 5 wide leaves a black edge of 1 pixel on each side.
    painter.setPen(pen(Qt::white, 3));
    painter.drawLines(ticks, 4);
    painter.setPen(pen(Qt::white, 1));
    painter.drawLine(QLineF(-25, 0, 25, 0));
    painter.drawLine(QLineF(0, -25, 0, 25));
    painter.restore();
}

void label(QPainter& painter, const QString& text, const QPointF& anchor, qreal degrees)
{
    painter.save();
    painter.translate(anchor);
    // QPainter turns clockwise for positive values while QLineF::angle() counts anticlockwise,
    // hence the minus sign.
    painter.rotate(-degrees);
    QRectF rect = painter.boundingRect(QRectF(), Qt::AlignCenter, text);
    // Puts the centre one text height above the anchor, along the turned axes. Text 40 high spans
    // -60 to -20, and the margin of 3 brings the box down to -17.
    rect.moveCenter(QPointF(0, -rect.height()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(50, 50, 50, 180));
    painter.drawRect(rect.adjusted(-3, -3, 3, 3));
    painter.setPen(pen(Qt::white, 3));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

void BM_SameDrawingWithQPainter(benchmark::State& state)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QFont font{QString()};
    font.setPointSize(14);
    font.setWeight(QFont::Weight(600));
    for (auto _ : state) {
        // Made anew in each pass, so starting and ending the painter is timed too.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setFont(font);
        for (int i = 0; i < Pairs; ++i) {
            marker(painter, pointAt(i));
            label(painter, QStringLiteral("Point %1").arg(i), pointAt(i), 0);
            const QLineF line = lineAt(i);
            painter.setPen(pen(Qt::black, 4));
            painter.drawLine(line);
            painter.setPen(pen(Qt::white, 2));
            painter.drawLine(line);
            marker(painter, line.p1());
            marker(painter, line.p2());
            label(painter, QStringLiteral("Line %1\n%2 ±%3 mm").arg(i).arg(qRound(line.length())).arg(20),
                  line.center(), line.angle() - 360);
        }
    }
    state.SetItemsProcessed(state.iterations() * Pairs * 2);
}
BENCHMARK(BM_SameDrawingWithQPainter)->Unit(benchmark::kMillisecond);

} // namespace
