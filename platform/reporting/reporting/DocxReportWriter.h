#pragma once

#include <reporting/reporting_export.h>

#include <tasks/TaskInfo.h>

#include <QString>

namespace korv {

class Flight;

/// Writes a flight's report from a template.
///
/// The template ("report_template.dfw", installed beside the program) is a
/// .docx package whose main part, "word/document.xml", holds named
/// placeholders, each written "{{name}}" inside one text run:
/// - {{flight_name}}, {{inspection_name}}: the flight's names;
/// - {{flight_date}}: the flight's date and time in local time, as the flight
///   list shows it ("May. 01, 2024 10:20");
/// - {{flight_duration}}: the flight's duration as a `Time::Duration` text:
///   the descriptor's, else the one the drone logged (`Robot::flight`);
/// - {{poi_count}}: the number of points of interest (those hidden on the 3D
///   view too);
/// - {{points_of_interest}}: alone in its paragraph, which is replaced by one
///   heading paragraph (the point's name) per point of interest, in
///   id order, followed by what the inspector noted of it, one paragraph each:
///   "Criticality: <None, Low, Medium, High or Critical>", then, when there
///   are any, "Tags: <the tags, separated by ", ">" and "Comment: <the
///   comment>" (its line feeds kept as line breaks), then a picture
///   paragraph when it has a picture; the picture is the point's first
///   snapshot picture as the screen shows it and the point-of-interest
///   export writes it (`ShownPicture::exported`: its contrast and
///   brightness, its annotations drawn), stored as "word/media/poi<n>.jpg"
///   and sized to the page width (16 cm) at its own aspect ratio. A picture
///   that cannot be decoded is left out, its point named with those
///   without a picture.
/// The pictures are decoded, drawn and written one at a time as the report
/// is written (the package goes straight to its file, the pdf's pages are
/// drawn in turn), so the report's memory does not grow with the number of
/// points.
/// The document element must declare the prefixes w, r, wp, a and pic (the
/// installed template does). Placeholder values are escaped as XML text. Every other part of the
/// package is copied unchanged; the relationships and content types of the
/// pictures are added.
///
/// When the target path ends in ".pdf" (any case) the same content (the
/// template's text paragraphs with the placeholders filled, then the points
/// of interest) is laid out as an A4 PDF through `QPdfWriter` instead; this
/// needs a `QGuiApplication`.
class REPORTING_EXPORT DocxReportWriter
{
public:
    DocxReportWriter() = delete;

    /// Writes the report of `flight` (read only; a copy made for the export)
    /// from the template to `path`, whole or not at all: a template that is
    /// missing or not a .docx package, an unwritable target or an abort
    /// request leaves no file at the path (an older file there stays) and
    /// fails the task with a text. Progress and outcome go to the task
    /// information when one is given; a success names the points shown
    /// without a picture (`PointOfInterestManager::withoutPictureText`).
    static bool write(const Flight* flight, const QString& templatePath, const QString& path,
                      const TaskInfoPtr& info);
};

} // namespace korv
