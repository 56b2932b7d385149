// The program as a real process: its command line, its outputs and its exit
// codes. None of these runs reaches a mapping back end: PATH holds no "wsl".

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One string for both channels lets the table check the order of texts across them, such as an
// error followed by the usage.
struct Outcome
{
    // Remains when the program crashes or does not finish, and no real exit status can equal it.
    int code = -1000;
    QString output; // standard output and error, merged
};

/// Collapses every run of white space to one space, so that texts that the
/// help wraps can be found whole.
QString collapsed(const QString& text)
{
    // Applied to the output and to the expected text alike, so a line break with indentation in
    // the help matches the single space in the table.
    return QString(text).replace(QRegularExpression("\\s+"), " ");
}

// Prepares one folder for each way the lookup of the flight's files can go: "flight" is complete,
// "three" has a video too many and "nolog" has a video but no log. The run() helper starts the
// program with a controlled environment, and the table below supplies arguments and expectations.
class SingleMapperProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir dir(root.path());
        // There is no "missing" folder here on purpose: the table names it to test an input that
        // does not exist.
        for (const char* folder : {"flight", "three", "nolog", "home", "tmp"})
            ASSERT_TRUE(dir.mkdir(folder));
        // The second video is created first and the extensions differ in case. The table expects
        // both to be found, with DJI_0001.mov listed ahead of DJI_0002.MOV.
        touch("flight/DJI_0002.MOV");
        touch("flight/DJI_0001.mov");
        touch("flight/FLIGHT.LOG");
        touch("three/A.MOV");
        touch("three/B.MOV");
        touch("three/C.MOV");
        touch("three/FLIGHT.LOG");
        // The video is needed to get past the check for videos, so that the missing log is what
        // gets reported.
        touch("nolog/A.MOV");
    }

    // Opening for writing creates the empty file, and its folder must already exist. A failed
    // ASSERT returns from this helper only, so SetUp carries on while the test is still marked as
    // failed.
    void touch(const QString& name)
    {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    /// "{root}" in a text stands for the fixture folder.
    QString expand(QString text) const { return text.replace("{root}", root.path()); }

    // Runs the program to its end with {root} expanded in each argument. Home and temporary
    // folders point into the fixture, so the tester's own settings neither influence the run nor
    // get changed by it.
    Outcome run(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Replaces the inherited value instead of adding to it, so tools from the tester's own
        // PATH folders are not picked up.
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", root.filePath("home"));
        environment.insert("TMPDIR", root.filePath("tmp"));
        environment.insert("XDG_DATA_HOME", root.filePath("home"));
        environment.insert("XDG_CONFIG_HOME", root.filePath("home"));
        environment.insert("XDG_CACHE_HOME", root.filePath("home"));
        // Inherited logging rules could hide the debug lines that list the flight, which the table
        // expects to find.
        environment.remove("QT_LOGGING_RULES");
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QStringList expanded;
        for (const QString& argument : arguments)
            expanded << expand(argument);
        process.start(SINGLEMAPPER_PROGRAM, expanded);
        Outcome outcome;
        // After a timeout the outcome has no exit code and its text is a marker in place of the
        // output, so the row fails with a readable reason.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            outcome.output = "<did not finish>";
            return outcome;
        }
        outcome.output = QString::fromUtf8(process.readAll());
        // A crash is not a normal exit and leaves the code at -1000.
        if (process.exitStatus() == QProcess::NormalExit)
            outcome.code = process.exitCode();
        return outcome;
    }

    QTemporaryDir root;
};

// Tells the two kinds of failure apart: an argument error is followed by the help text, while a
// failure with the input folder is not.
const QString usage = "Usage: ";
const QString missingInput = "[Input argument error] Missing vio-input folder argument.";
const QString wrongStart = "[Input argument error] Wrong start-time argument. Seconds as integer expected.";
const QString wrongStop = "[Input argument error] Wrong stop-time argument. Seconds as integer expected.";
// Has to match the program's text letter by letter, including its spelling.
const QString exceptionLine = "Single flight mapping triggered an excpetion: ";

} // namespace

// Runs every row as its own process. The exit codes fall into groups: 0 for help and version, 1
// for argument errors, which also print the usage, and 255 for runs that end with the exception
// line.
TEST_F(SingleMapperProgram, ArgumentTable)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        int code;
        QStringList inOrder; // texts expected in the output, in this order
        // Shows how far a run got: a row with a wrong time lists "Flight folder" here because the
        // program must stop before it lists the flight's files.
        QStringList absent;  // texts that must not be in it
    };
    // Stays a placeholder in the table; run() expands it in the arguments and the checks below
    // expand it in the expected texts.
    const QString flight = "{root}/flight";
    const Case cases[] = {
        {"help",
         {"--help"},
         0,
         {usage, "Mapping of a single flight from a folder containg flight videos and logs.", "-h, --help",
          "-v, --version", "-i, --vio-input <vio_input_folder>",
          "VIO folder containg the videos and log file of the flight.", "-o, --vio-output <vio_output_folder>",
          "Folder that will contain the map and trajectory after mapping.", "-s, --start-time <0>",
          "When should the mapping start [s].", "-e, --end-time <0>", "When should the mapping stop [s].",
          "-q, --quality-level <1>", "Quality level of the mapping engine (TODO)", "--visu",
          "Flag to enable vizualization durnig mpping (TODO).", "--no-export",
          "Don't export flight data to vio-output folder, use the existing one instead.",
          "vio-output folder must contains the exported videos frames and imu.csv file."},
         {"[Input", exceptionLine}},
        {"short help", {"-h", "-i", flight}, 0, {usage, "--no-export"}, {"Flight folder"}},
        // The help that lists Qt's own options too, answered before the missing input.
        {"help with Qt's options", {"--help-all"}, 0, {usage, "--help-all", "--no-export"}, {"[Input", exceptionLine}},
        {"help with Qt's options and a wrong time",
         {"-s", "abc", "--help-all"},
         0,
         {usage, "--no-export"},
         {"[Input", exceptionLine}},
        {"version", {"--version"}, 0, {"single-flight-vio-mapping"}, {usage}},
        {"short version", {"-v"}, 0, {"single-flight-vio-mapping"}, {usage}},
        {"unknown option", {"-i", flight, "--bogus"}, 1, {"Unknown option 'bogus'.", usage}, {"Flight folder"}},
        {"missing value", {"-i"}, 1, {"Missing value after '-i'.", usage}, {}},
        {"missing vio-input", {}, 1, {missingInput, usage}, {}},
        {"missing vio-input with other options", {"-o", "{root}/out", "-s", "5"}, 1, {missingInput, usage}, {}},
        {"empty vio-input", {"-i", ""}, 1, {missingInput, usage}, {}},
        {"start time abc", {"-i", flight, "-s", "abc"}, 1, {wrongStart, usage}, {"Flight folder"}},
        {"start time -5", {"-i", flight, "--start-time=-5"}, 1, {wrongStart, usage}, {}},
        {"start time 70000", {"-i", flight, "-s", "70000"}, 1, {wrongStart, usage}, {}},
        {"end time 70000", {"-i", flight, "-e", "70000"}, 1, {wrongStop, usage}, {}},
        {"end time 1.5", {"-i", flight, "--end-time", "1.5"}, 1, {wrongStop, usage}, {}},
        // An empty start time is no start time: the run goes on to the folder.
        {"empty start time, no log",
         {"-i", "{root}/nolog", "-s", ""},
         255,
         {"[Input data error] Log file not found in folder: {root}/nolog", exceptionLine},
         {wrongStart, usage}},
        {"three videos",
         {"-i", "{root}/three"},
         255,
         {"[Input data error] More that 2 videos found in folder: {root}/three", exceptionLine},
         {"Flight folder"}},
        {"folder not there",
         {"-i", "{root}/missing"},
         255,
         {"[Input data error] Video files not found in folder: {root}/missing", exceptionLine},
         {}},
        // A flight that is complete: the files are found and listed, and the
        // missing back end ends the run with the exception.
        {"quoted folder, default output",
         {"-i", "\"" + flight + "\""},
         255,
         {"Videos: {root}/flight/DJI_0001.mov, {root}/flight/DJI_0002.MOV", "Log: {root}/flight/FLIGHT.LOG",
          "Flight folder: {root}/flight", "Vio folder: {root}/flight/vio", exceptionLine},
         {"\"{root}", usage}},
        {"quoted output folder",
         {"--vio-input", flight, "--vio-output", "\"{root}/my out\""},
         255,
         {"Flight folder: {root}/flight", "Vio folder: {root}/my out", exceptionLine},
         {}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message. The checks below are EXPECTs, so one failing row
        // does not keep the others from running.
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.code, c.code) << qPrintable(outcome.output);
        const QString output = collapsed(outcome.output);
        qsizetype from = 0;
        for (const QString& text : c.inOrder) {
            // The search starts where the previous text began, not where it ended, so expected
            // texts may overlap. With "Usage: " found at 0, the next one is searched from 0 and
            // may match at any later place, but not before it.
            const qsizetype at = output.indexOf(collapsed(expand(text)), from);
            EXPECT_GE(at, 0) << "missing or out of order: " << qPrintable(expand(text)) << "\nin:\n"
                             << qPrintable(outcome.output);
            // A text that was not found gives -1 and must not move the start; the remaining texts
            // are still searched from the last match.
            if (at >= 0)
                from = at;
        }
        // Searched in the whole output, regardless of position. In the row with the quoted folder,
        // the absent quote followed by {root} shows that the quotes were removed before the paths
        // were printed.
        for (const QString& text : c.absent)
            EXPECT_FALSE(output.contains(collapsed(expand(text)))) << qPrintable(expand(text));
    }
}
