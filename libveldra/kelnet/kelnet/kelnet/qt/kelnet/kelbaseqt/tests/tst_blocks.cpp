// Arrays and vectors of scalars travel in one block; the result must be the
// one of reading and writing element by element, also on streams that end
// early. Vectors compare as the record pattern asks.

#include "TestSupport.h"

#include <kelbaseqt/Array.h>
#include <kelbaseqt/Vector.h>

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace kelnetqt;
using kelbasetest::readAll;
using kelbasetest::written;

namespace {

// The size of a thermal frame: 19,212 samples of 16 bits.
constexpr std::size_t FrameSamples = 19212;
using Frame = Array<quint16, FrameSamples>;

// Bytes in a heap block of exactly their size, so that AddressSanitizer
// catches a read past their end (a QByteArray keeps a terminator after them).
class ExactBytes
{
public:
    explicit ExactBytes(const QByteArray& bytes)
        : m_data(new char[size_t(qMax<qsizetype>(bytes.size(), 1))])
        , m_size(bytes.size())
    {
        std::memcpy(m_data.get(), bytes.constData(), size_t(bytes.size()));
    }
    // The first `size` bytes, not copied.
    QByteArray prefix(qsizetype size) const { return QByteArray::fromRawData(m_data.get(), size); }

private:
    std::unique_ptr<char[]> m_data;
    qsizetype m_size;
};

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Reads `count` elements one stream call at a time, as the containers did.
template <typename T>
QDataStream::Status readOneByOne(const QByteArray& bytes, T* values, qsizetype count)
{
    return readAll(bytes, [&](QDataStream& s) {
        for (qsizetype i = 0; i < count; ++i)
            BinaryHelper::fromBinary(s, values[i], nullptr);
    });
}

template <typename T>
class BlockOfScalars : public ::testing::Test
{
};

using BlockTypes = ::testing::Types<qint8, quint8, qint16, quint16, qint32, quint32, qint64, quint64, float, double, bool, char>;
TYPED_TEST_SUITE(BlockOfScalars, BlockTypes);

// Every truncation of an array of 7 elements, for every scalar type: the same
// values, status and stream position as reading element by element.
TYPED_TEST(BlockOfScalars, truncatedArrayReadsAsElementByElement)
{
    using T = TypeParam;
    constexpr qsizetype Count = 7;
    const QByteArray full = randomBytes(Count * qsizetype(sizeof(T)) + 3, 11);
    const ExactBytes exact(full);
    for (qsizetype size = 0; size <= full.size(); ++size) {
        SCOPED_TRACE(size);
        const QByteArray bytes = exact.prefix(size);
        T expected[Count];
        std::fill(std::begin(expected), std::end(expected), T(1));
        const auto expectedStatus = readOneByOne(bytes, expected, Count);
        quint8 expectedNext = 0xEE;
        const auto statusAfterNext = readAll(bytes, [&](QDataStream& s) {
            T ignored[Count];
            for (T& value : ignored)
                BinaryHelper::fromBinary(s, value, nullptr);
            BinaryHelper::fromBinary(s, expectedNext, nullptr);
        });

        Array<T, Count> array;
        std::fill(array.begin(), array.end(), T(1));
        quint8 next = 0xEE;
        const auto status = readAll(bytes, [&](QDataStream& s) {
            EXPECT_EQ(array.fromBinary(s, nullptr), expectedStatus == QDataStream::Ok);
            BinaryHelper::fromBinary(s, next, nullptr);
        });
        EXPECT_EQ(status, statusAfterNext);
        EXPECT_EQ(std::memcmp(array.data(), expected, sizeof(expected)), 0);
        EXPECT_EQ(next, expectedNext);
    }
}

TYPED_TEST(BlockOfScalars, writesTheBytesOfEachElement)
{
    using T = TypeParam;
    Vector<T, 300> values;
    const QByteArray source = randomBytes(260 * qsizetype(sizeof(T)), 5);
    values.resize(260);
    readOneByOne(source, values.data(), values.size());

    const QByteArray expected = written([&](QDataStream& s) {
        BinaryHelper::writeSize(s, quint32(values.size()), 300);
        for (const T& value : values)
            BinaryHelper::toBinary(s, value, nullptr);
    });
    EXPECT_EQ(values.toBinary(), expected);

    Vector<T, 300> back;
    EXPECT_TRUE(back.fromBinary(expected));
    EXPECT_EQ(back.toBinary(), expected);
}

// A whole thermal frame cut at every length: no read past the bytes given,
// failure, and zeros from the first element not read whole.
TEST(BlockRead, thermalFrameCutAtEveryLength)
{
    const QByteArray full = randomBytes(qsizetype(FrameSamples * 2), 38424);
    const ExactBytes exact(full);
    auto frame = std::make_unique<Frame>();
    for (qsizetype size = 0; size < full.size(); ++size) {
        std::fill(frame->begin(), frame->end(), quint16(0xBEEF));
        const bool ok = frame->fromBinary(exact.prefix(size));
        const qsizetype whole = size / 2;
        const bool zerosAfter = std::all_of(frame->begin() + whole, frame->end(), [](quint16 v) { return v == 0; });
        const bool valuesBefore = std::memcmp(frame->data(), full.constData(), size_t(whole) * 2) == 0;
        if (ok || !zerosAfter || !valuesBefore)
            FAIL() << "at length " << size << ": ok " << ok << ", values " << valuesBefore << ", zeros " << zerosAfter;
    }
    EXPECT_TRUE(frame->fromBinary(exact.prefix(full.size())));
    EXPECT_EQ(std::memcmp(frame->data(), full.constData(), size_t(full.size())), 0);
    EXPECT_EQ(frame->toBinary(), full);
}

TEST(BlockRead, vectorEndingInsideItsElements)
{
    // Count 3, then one element and a half.
    Vector<double, 10> values{7.0, 7.0};
    const QByteArray bytes = QByteArray::fromHex("03" "000000000000f03f" "00000000");
    EXPECT_FALSE(values.fromBinary(bytes));
    ASSERT_EQ(values.size(), 3);
    EXPECT_EQ(values.at(0), 1.0);
    EXPECT_EQ(values.at(1), 0.0);
    EXPECT_EQ(values.at(2), 0.0);
}

TEST(BlockRead, streamAlreadyPastItsEndReadsZeros)
{
    Array<qint32, 3> values(std::array<qint32, 3>{1, 2, 3});
    const auto status = readAll(QByteArray::fromHex("01"), [&](QDataStream& s) {
        qint16 first = 0;
        BinaryHelper::fromBinary(s, first, nullptr);
        EXPECT_FALSE(values.fromBinary(s, nullptr));
    });
    EXPECT_EQ(status, QDataStream::ReadPastEnd);
    EXPECT_EQ(values.values(), (std::array<qint32, 3>{0, 0, 0}));
}

// A record with a float, as generated records compare: a NaN is unequal to
// itself.
class ReadingRecord : public Serializable
{
public:
    float value = 0.0f;
    bool operator==(const ReadingRecord& other) const { return value == other.value; }
};

TEST(VectorEquality, recordsCompareOneByOneEvenInSharedStorage)
{
    Vector<ReadingRecord, 8> readings;
    readings.append(ReadingRecord());
    readings[0].value = std::numeric_limits<float>::quiet_NaN();
    const Vector<ReadingRecord, 8> copy = readings; // shares the storage
    EXPECT_FALSE(readings == copy);
    EXPECT_TRUE(readings != copy);
    EXPECT_FALSE(readings == readings);

    Vector<ReadingRecord, 8> plain;
    plain.append(ReadingRecord());
    plain[0].value = 2.0f;
    const Vector<ReadingRecord, 8> plainCopy = plain;
    EXPECT_TRUE(plain == plainCopy);
    EXPECT_TRUE((Vector<ReadingRecord, 8>() == Vector<ReadingRecord, 8>()));
}

TEST(VectorEquality, scalarsCompareTheirStoredBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector<float, 12> withNan{1.0f, nan};
    Vector<float, 12> sameNan{1.0f, nan};
    EXPECT_TRUE(withNan == sameNan);

    Vector<float, 12> otherNan{1.0f, -nan};
    EXPECT_FALSE(withNan == otherNan);

    EXPECT_FALSE((Vector<float, 12>{0.0f} == Vector<float, 12>{-0.0f}));
    EXPECT_FALSE((Vector<double, 12>{0.0} == Vector<double, 12>{-0.0}));
    EXPECT_TRUE((Vector<quint8, 200>{1, 2, 3} == Vector<quint8, 200>{1, 2, 3}));
    EXPECT_FALSE((Vector<quint8, 200>{1, 2, 3} == Vector<quint8, 200>{1, 2}));
    EXPECT_FALSE((Vector<qint32, 200>{1, 2, 3} == Vector<qint32, 200>{1, 2, 4}));
}

} // namespace
