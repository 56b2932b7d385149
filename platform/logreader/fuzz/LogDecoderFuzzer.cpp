// libFuzzer target: outside bytes as a model-2 flight log. Every variable the
// decoder accepts is read whole through each accessor, so a count that does
// not match the data shows as an over-read; a forged count must never make
// the decoder allocate more than the input holds.

#include <logreader/LogDecoder.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    std::unique_ptr<korv::LogFile> file(korv::LogDecoder::parseBytes(bytes));
    if (!file)
        return 0;
    double sum = 0;
    for (const korv::LogGroup* group : file->groups()) {
        for (const korv::LogVariable* variable : group->variables()) {
            for (int sample = 0; sample < variable->samplesCount(); ++sample) {
                sum += variable->getBytes(sample).size();
                for (int element = 0; element < variable->elementsCount(); ++element)
                    sum += variable->valueAsDouble(sample, element) + variable->valueAsUInt16(sample, element);
            }
            sum += variable->columnAsFloat(0).size() + variable->columnAsInt16(0).size();
        }
    }
    return sum == -1.0 ? 1 : 0;
}
