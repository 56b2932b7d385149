#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QCommandLineParser;

namespace korv {

/// The command line of the single-flight mapper.
class SingleMapperCommandLine
{
public:
    /// What `parse` found.
    enum Code {
        Run = 0,           ///< folders and options filled: map the flight
        ArgumentError = 1, ///< the error text says what is wrong
        VersionRequested = 2,
        HelpRequested = 3, ///< "--help", "-h" or "--help-all" (see `helpAllOption`)
    };

    /// The option of the help that also lists Qt's own options; the parser
    /// answers it (`QCommandLineParser::process`).
    static QString helpAllOption();

    SingleMapperCommandLine() = delete;

    /// Sets the parser up with the program's description and options, parses
    /// `arguments` (program name first) and fills the input folder, the output
    /// folder, the flight mapper's options and, on an argument error, the
    /// error text.
    ///
    /// Double-quote characters are removed from both folders. Without an
    /// output folder the output is the input folder's "vio" folder. The start
    /// and end times are whole seconds from 0 to 65535; a larger or malformed
    /// value is an argument error, an empty one counts as not given.
    static Code parse(QCommandLineParser& parser, const QStringList& arguments, QString& inputFolder,
                      QString& outputFolder, QVariantMap& options, QString& error);
};

} // namespace korv
