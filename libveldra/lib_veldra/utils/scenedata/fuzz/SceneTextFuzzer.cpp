// libFuzzer target for the text files of a map: every input is read as an
// ASCII PCD point cloud and as a trajectory file. The PCD reader must end its
// task, answer no points on a failure and never more points than the input
// has lines; the trajectory reader never more samples than lines after the
// first. Both are read twice: once keeping everything, once through a
// predicate that keeps only part, as the map loaders' filters do.

#include <veldrafuzz/FuzzSupport.h>

#include <scenedata/PcdLoader.h>
#include <scenedata/TrajectoryLoader.h>
#include <tasks/TaskInfo.h>
#include <units/Time.h>

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("scenedata.default.debug=false\nscenedata.default.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const veldrafuzz::MemoryFile file("scene-text-fuzz");
    if (!file.write(data, size))
        std::abort();
    qsizetype lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += data[i] == '\n' || data[i] == '\r';

    const QQuaternion tilt = QQuaternion::fromEulerAngles(10.0f, 20.0f, 30.0f);
    const korv::PcdLoader::Predicate keepNear = [](korv::ColoredDataPoint& point) {
        return point.v().lengthSquared() < 1.0e6f;
    };
    for (const korv::PcdLoader::Predicate& predicate : {korv::PcdLoader::Predicate(), keepNear}) {
        auto info = korv::TaskInfoPtr::create();
        const QList<korv::ColoredDataPoint> points = korv::PcdLoader::decode(file.path, info, predicate, tilt);
        if (!info->isFinished() || (!info->isSuccess() && !points.isEmpty()) || points.size() > lines)
            std::abort();
    }

    const korv::TrajectoryLoader::Predicate keepLater = [](korv::TrajectoryPoint& point) {
        return point.timeStamp().isValid();
    };
    for (const korv::TrajectoryLoader::Predicate& predicate : {korv::TrajectoryLoader::Predicate(), keepLater}) {
        const korv::TimeVector<korv::TrajectoryPoint> samples = korv::TrajectoryLoader::decode(
            file.path, tilt, tilt.inverted(), korv::Time(1.5, korv::sec, true), predicate);
        if (samples.size() > lines)
            std::abort();
    }
    return 0;
}
