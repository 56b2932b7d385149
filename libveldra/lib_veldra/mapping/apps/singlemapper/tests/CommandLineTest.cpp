/*
 * Tests the command-line parsing as a plain function call, without starting the program. Each test
 * sends its argument lists through one helper, which uses a fresh parser and returns everything
 * that was filled in as a single value. The tests pin down the values and types in the options
 * map, the quote removal and default output folder, the accepted range of the times, and the
 * precedence of help over the argument checks. The folders named here need not exist, since
 * parsing treats them as text only.
 */
#include <singlemapper/CommandLine.h>

#include <QCommandLineParser>

#include <gtest/gtest.h>

using korv::SingleMapperCommandLine;

namespace {

// Gathers the returned code and the output parameters of one call, so a test can compare them
// after the parser is gone.
struct Parsed
{
    SingleMapperCommandLine::Code code = SingleMapperCommandLine::Run;
    QString input;
    QString output;
    QVariantMap options;
    QString error;
};

// Each call needs its own parser, because parsing registers the options on it. The program name is
// put in front because the parser takes the first entry as such and does not read it as an
// argument.
Parsed parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    Parsed parsed;
    parsed.code = SingleMapperCommandLine::parse(parser, QStringList{"singlemapper"} + arguments, parsed.input,
                                                 parsed.output, parsed.options, parsed.error);
    return parsed;
}

} // namespace

TEST(SingleMapperCommandLine, OptionsMapForTheFlightMapper)
{
    const Parsed all = parse({"-i", "/data/flight", "-o", "/data/out", "-s", "70", "--end-time", "65535", "-q", "5",
                              "--visu", "--no-export"});
    ASSERT_EQ(all.code, SingleMapperCommandLine::Run) << qPrintable(all.error);
    EXPECT_EQ(all.input, QString("/data/flight"));
    EXPECT_EQ(all.output, QString("/data/out"));
    // The keys are written out instead of taken from IFlightMapper's constants, so a change to the
    // text of a key makes this comparison fail.
    const QVariantMap expected{
        {"start", 70},
        {"stop", 65535},
        {"overwrite_export", false},
        {"visualization", true},
        {"quality", 1},
        {"flight_uuid", QString("no_uuid_from_cmd_line")},
    };
    EXPECT_EQ(all.options, expected);
    // QVariant compares numbers of different types by value, so the map comparison above would
    // also accept an unsigned 70. The type has to be checked on its own.
    EXPECT_EQ(all.options.value("start").typeId(), QMetaType::Int);

    // Nothing but the input: times are an unsigned 0, the export is redone.
    const Parsed bare = parse({"--vio-input", "/data/flight"});
    ASSERT_EQ(bare.code, SingleMapperCommandLine::Run);
    EXPECT_EQ(bare.options.value("start").typeId(), QMetaType::UInt);
    EXPECT_EQ(bare.options.value("start").toUInt(), 0u);
    EXPECT_EQ(bare.options.value("stop").typeId(), QMetaType::UInt);
    EXPECT_EQ(bare.options.value("overwrite_export"), QVariant(true));
    EXPECT_EQ(bare.options.value("visualization"), QVariant(false));
    EXPECT_EQ(bare.options.value("quality"), QVariant(1));
    // Catches an extra key that the single lookups above would not notice.
    EXPECT_EQ(bare.options.size(), 6);
}

TEST(SingleMapperCommandLine, FoldersWithoutQuotesAndTheDefaultOutput)
{
    struct Case
    {
        QStringList arguments;
        QString input;
        QString output;
    };
    // The trailing slash stays in the input but is not doubled in the output. An output that is
    // empty, or empty once its quotes are gone, falls back to the input's "vio" folder, and quotes
    // inside a name disappear as well.
    const Case cases[] = {
        {{"-i", "/data/flight"}, "/data/flight", "/data/flight/vio"},
        {{"-i", "\"/data/my flight\""}, "/data/my flight", "/data/my flight/vio"},
        {{"-i", "/data/flight/"}, "/data/flight/", "/data/flight/vio"},
        {{"-i", "flight", "-o", ""}, "flight", "flight/vio"},
        {{"-i", "flight", "-o", "\"\""}, "flight", "flight/vio"},
        {{"-i", "flight", "-o", "\"/out/put\""}, "flight", "/out/put"},
        {{"-i", "a\"b", "-o", "c\"\"d"}, "ab", "cd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.arguments.join(' ')));
        const Parsed parsed = parse(c.arguments);
        // An ASSERT leaves the whole test, so the cases after a failing one are not run.
        ASSERT_EQ(parsed.code, SingleMapperCommandLine::Run) << qPrintable(parsed.error);
        EXPECT_EQ(parsed.input, c.input);
        EXPECT_EQ(parsed.output, c.output);
    }
}

TEST(SingleMapperCommandLine, TimesAreWholeSecondsUpTo65535)
{
    struct Case
    {
        QString value;
        bool accepted;
        // Compared only for accepted values; the rejected rows carry 0 as a filler.
        int seconds;
    };
    // 65535 and 65536 sit on either side of the limit. 4294967296 is 2 to the power of 32, which
    // would pass as 0 if the conversion wrapped around instead of failing.
    const Case cases[] = {
        {"0", true, 0},   {"12", true, 12},     {"65535", true, 65535}, {"65536", false, 0},
        {"70000", false, 0}, {"4294967296", false, 0}, {"-5", false, 0}, {"abc", false, 0},
        {"12.5", false, 0}, {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.value));
        // The "=" form ties the value to its option even when it starts with a dash, as "-5" does.
        // Start and end are parsed in separate calls because a wrong start would hide the error
        // text for the end.
        const Parsed start = parse({"-i", "f", "--start-time=" + c.value});
        const Parsed stop = parse({"-i", "f", "--end-time=" + c.value});
        if (c.accepted) {
            EXPECT_EQ(start.code, SingleMapperCommandLine::Run);
            EXPECT_EQ(start.options.value("start"), QVariant(c.seconds));
            EXPECT_EQ(stop.options.value("stop"), QVariant(c.seconds));
        } else {
            EXPECT_EQ(start.code, SingleMapperCommandLine::ArgumentError);
            EXPECT_EQ(start.error,
                      QString("[Input argument error] Wrong start-time argument. Seconds as integer expected."));
            EXPECT_EQ(stop.code, SingleMapperCommandLine::ArgumentError);
            EXPECT_EQ(stop.error,
                      QString("[Input argument error] Wrong stop-time argument. Seconds as integer expected."));
        }
    }
    // An empty time is no time.
    const Parsed empty = parse({"-i", "f", "-s", "", "-e", ""});
    EXPECT_EQ(empty.code, SingleMapperCommandLine::Run);
    // The unsigned type shows that the empty text took the path of a time that was not given; a
    // typed "0" would be an int.
    EXPECT_EQ(empty.options.value("start").typeId(), QMetaType::UInt);
}

TEST(SingleMapperCommandLine, HelpOfAnyKindComesBeforeTheArguments)
{
    // None of these names an input folder, and some carry wrong times.
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"-h"},
                                         QStringList{"--help-all"}, QStringList{"--help-all", "-s", "abc"},
                                         QStringList{"-e", "1.5", "--help"}}) {
        SCOPED_TRACE(qPrintable(arguments.join(' ')));
        const Parsed parsed = parse(arguments);
        EXPECT_EQ(parsed.code, SingleMapperCommandLine::HelpRequested) << qPrintable(parsed.error);
        // Help returns before any check writes an error text, so a text here would mean that the
        // order in parse() had changed.
        EXPECT_TRUE(parsed.error.isEmpty());
    }
}
