// libFuzzer target for the LAS reader: every input is read as a LAS file, and
// its header alone as header bytes. The reader must end the task either way,
// answer nothing on a failure, and never more points than the bytes can hold
// (20 bytes being the smallest record), and hand the same points and outcome
// block by block. The seeds are the test script's files
// of other writers (tests/las/lasfiles.py).

#include <veldrafuzz/FuzzSupport.h>

#include <scenedata/LasLoader.h>

#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader warns about every damaged file; the fuzzer's own report is what counts.
    QLoggingCategory::setFilterRules(QStringLiteral("scenedata.default.debug=false\nscenedata.default.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const veldrafuzz::MemoryFile file("las-fuzz");
    if (!file.write(data, size))
        std::abort();

    auto info = korv::TaskInfoPtr::create();
    const QList<korv::ColoredDataPoint> points = korv::LasLoader::decode(file.path, info);
    if (!info->isFinished() || (!info->isSuccess() && !points.isEmpty()) || quint64(points.size()) > size / 20)
        std::abort();
    // Block by block, the same points and the same outcome.
    auto blockInfo = korv::TaskInfoPtr::create();
    quint64 handed = 0;
    const bool whole = korv::LasLoader::decode(
        file.path, blockInfo, [&](const korv::ColoredDataPoint*, std::size_t count, quint64 total) {
            handed += count;
            if (count == 0 || handed > total)
                std::abort();
        });
    if (whole != info->isSuccess() || blockInfo->result() != info->result()
        || (whole && handed != quint64(points.size())))
        std::abort();

    quint64 offset = 0;
    korv::LasLoader::decodeHeader(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                                  offset);
    if (offset > size)
        std::abort();
    return 0;
}
