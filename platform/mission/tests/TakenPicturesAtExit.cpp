// A program that takes large pictures, as a video's frames are taken, and
// ends at once, its application gone before their files are written. The
// pictures outlive the application, as a window's models may. It says how
// many were written when the application went, and how many a while later:
// nothing may be written once the application is gone, as the image writer
// needs it. PictureSourceTest runs it.
#include <mission/PictureSource.h>

#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<korv::PictureSource> taken;
    const auto written = [&taken] {
        return std::count_if(taken.begin(), taken.end(), [](const korv::PictureSource& s) { return !s.isHeld(); });
    };
    {
        QGuiApplication app(argc, argv);
        // Noise: each file takes a while to write.
        QImage image(2000, 1500, QImage::Format_RGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        for (int i = 0; i < 6; ++i) {
            image.setPixel(0, 0, qRgb(i, 0, 0));
            taken.push_back(korv::PictureSource::ofTakenImage(image));
        }
    }
    const long atEnd = written();
    QThread::msleep(3000);
    std::printf("written when the application went: %ld, 3 s later: %ld\n", atEnd, long(written()));
    return 0;
}
