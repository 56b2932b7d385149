// Command-line access to the PCD reader and the voxel filter, for the tests
// that compare them with the Point Cloud Library's own tools.
//
//   scenedata_pcltool read <file.pcd>              one line "x y z r g b" per point
//   scenedata_pcltool voxels <file.pcd> <exponent> the number of points filterSpatially keeps

#include <scenedata/PcdLoader.h>
#include <scenedata/PointCloudFilter.h>
#include <tasks/TaskInfo.h>

#include <QCoreApplication>
#include <QQuaternion>

#include <cstdio>
#include <cstring>

namespace {

QList<korv::ColoredDataPoint> load(const char* path)
{
    QSharedPointer<korv::TaskInfo> info(new korv::TaskInfo);
    return korv::PcdLoader::decode(QString::fromLocal8Bit(path), info, {}, QQuaternion());
}

int usage()
{
    std::fprintf(stderr, "usage: scenedata_pcltool read <file.pcd> | voxels <file.pcd> <exponent>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
        for (const korv::ColoredDataPoint& p : load(argv[2])) {
            std::printf("%.9g %.9g %.9g %d %d %d\n", double(p.v().x()), double(p.v().y()), double(p.v().z()),
                        p.color().red(), p.color().green(), p.color().blue());
        }
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "voxels") == 0) {
        QSharedPointer<korv::TaskInfo> info(new korv::TaskInfo);
        const int exponent = std::atoi(argv[3]);
        std::printf("%lld\n", static_cast<long long>(korv::PointCloudFilter::filterSpatially(load(argv[2]), info,
                                                                                              exponent)
                                                         .size()));
        return 0;
    }
    return usage();
}
