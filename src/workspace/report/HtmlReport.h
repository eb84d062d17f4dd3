#pragma once

// The pieces of the HTML report: a self-contained UTF-8 page with inline styles only. Every
// text that comes from data (header, names, comments, cells) is escaped before it meets the
// fixed markup.

#include "KdxTypes.h"

#include <QImage>
#include <QString>
#include <optional>

// The default header: the file-name part of a document name without its last extension.
QString ReportHeaderFromDocumentName(const QString& ADocumentName);

struct TReportPeriod {
  QString Start; // dates in the user's short date format
  QString End;
};

// The page's opening, its header and the analysed periods; ABase when periods are compared.
QString ReportStart(const QString& AHeader, const TReportPeriod& ACurrent,
                    const std::optional<TReportPeriod>& ABase);
QString ReportEnd();

// A view's title line, before its picture.
QString ReportTitleLine(const QString& ATitle);
// The evaluation colour of the report, with its closing ";"; empty for no colour.
QString EvaluationColour(TEvaluation AEvaluation);
// The block that names the view and the project file and shows the evaluation text.
QString EvaluationBlock(const QString& AViewName, const QString& AProjectFileName,
                        const QString& AEvaluationText, TEvaluation AEvaluation);
// A grid's ";"-separated text (one line per row, the first the header) as an HTML table; the
// cells are escaped.
QString GridTextToHtmlTable(const QString& AGridText);
// A table (or picture) and the line break that follows it.
QString ReportBlockEnd();
// The picture as an embedded PNG.
QString PictureHtml(const QImage& APicture);
