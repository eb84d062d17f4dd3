/*
 * Builds the report page as strings which the caller joins: ReportStart opens the body that
 * ReportEnd closes, and titles, evaluation blocks, tables and pictures go between them. The
 * functions share no mutable state, so the order of the middle pieces is the caller's choice.
 * Escaping is done on each piece of text before it is joined to markup, because afterwards text
 * and tags could not be told apart.
 */
#include "HtmlReport.h"

#include "Base64Lines.h"
#include "ovConstants.h"

#include <QBuffer>
#include <QFileInfo>

namespace {

// Serves both as the opening of the first header cell and as part of the glue between header
// cells.
const QString HeaderCellOpen =
    QStringLiteral("<th style=\"border: 1px solid #dddddd; text-align: left; padding: 8px;\">");

// Must run on finished HTML: if cell text were escaped after this step, the "&" of "&#8381;" would
// become "&amp;" and the page would show the code instead of the sign.
QString WithEntities(QString AText) {
  return AText.replace(QStringLiteral("₽"), QStringLiteral("&#8381;"))
      .replace(QStringLiteral("▲"), QStringLiteral("&#9650;"))
      .replace(QStringLiteral("▼"), QStringLiteral("&#9660;"));
}

} // namespace

// Only the last suffix goes: "a.b.txt" gives "a.b".
QString ReportHeaderFromDocumentName(const QString& ADocumentName) {
  return QFileInfo(ADocumentName).completeBaseName();
}

QString ReportStart(const QString& AHeader, const TReportPeriod& ACurrent,
                    const std::optional<TReportPeriod>& ABase) {
  QString html = QStringLiteral("<!DOCTYPE html> <html> <head><meta charset=\"utf-8\"></head> "
                                "<body style=\"font-family: arial,sans-serif;color: #292F33; \">");
  html += QStringLiteral("<span style=\"font-size: 150%; color: #2a726f;width: 700px;\">") +
          AHeader.toHtmlEscaped() + QStringLiteral(" </span>");
  html += QStringLiteral("  <div style=\"font-family: arial,sans-serif; border-collapse: "
                         "collapse;font-size: 75%;\"> <b>") +
          ACurrent.Start.toHtmlEscaped() + QStringLiteral(" - ") + ACurrent.End.toHtmlEscaped() +
          QStringLiteral("</b> ");
  if (ABase)
    html += GlobalStrings.CompareTo.toHtmlEscaped() + u' ' + ABase->Start.toHtmlEscaped() +
            QStringLiteral(" - ") + ABase->End.toHtmlEscaped();
  return html + QStringLiteral(" </div>");
}

QString ReportEnd() {
  return QStringLiteral("</body> </html>");
}

QString ReportTitleLine(const QString& ATitle) {
  return ATitle.toHtmlEscaped() + QStringLiteral(" <br/>\r");
}

// EvaluationBlock pastes the result straight after "color:", so the ";" closes that declaration.
// An empty result leaves a declaration without a value, which browsers drop, and the cell then
// inherits its colour.
QString EvaluationColour(TEvaluation AEvaluation) {
  switch (AEvaluation) {
  case TEvaluation::Awful:
  case TEvaluation::Bad:
  case TEvaluation::WorseUsual:
    return QStringLiteral("#F65314;");
  case TEvaluation::BetterUsual:
  case TEvaluation::Good:
  case TEvaluation::Excellent:
    return QStringLiteral("#2a726f;");
  default:
    return {};
  }
}

QString EvaluationBlock(const QString& AViewName, const QString& AProjectFileName,
                        const QString& AEvaluationText, TEvaluation AEvaluation) {
  return QStringLiteral(" <div >   <table> <tr>  <td width=\"420\"><div style=\"margin-left: "
                        "20px;font-size: 125%;color: #707070;\"><b>") +
         AViewName.toHtmlEscaped() +
         QStringLiteral(" </b> </div>  <div style=\"margin-left: 20px;font-size: 75%;color: "
                        "#707070;\">") +
         GlobalStrings.ProjectFile.toHtmlEscaped() + QStringLiteral(": ") +
         AProjectFileName.toHtmlEscaped() + QStringLiteral("</div> </td> ") +
         QStringLiteral(" <td style=\"font-size: 200%;color:") + EvaluationColour(AEvaluation) +
         QStringLiteral("\"><span style=\"margin-left: 5px;\">") + AEvaluationText.toHtmlEscaped() +
         QStringLiteral("</span></td> </tr> </table> </div> ");
}

QString GridTextToHtmlTable(const QString& AGridText) {
  QString html = QStringLiteral(
      "<table style=\"font-family: arial, sans-serif; border-collapse: collapse; \"> ");
  // Skipping empty parts drops the piece after the final CR LF. A row of empty fields still holds
  // its separators and so stays a row.
  const QStringList lines = AGridText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (qsizetype row = 0; row < lines.size(); ++row) {
    // No quoting is understood here: a ";" inside a field would split it, so fields must be
    // cleaned of it beforehand. "a;;" splits into "a", "" and "", loses the last piece and keeps
    // two cells.
    QStringList cells = lines[row].split(u';');
    // Every field is followed by the separator: the last piece is no cell.
    if (cells.size() > 1 && cells.back().isEmpty())
      cells.removeLast();
    for (QString& cell : cells)
      cell = cell.toHtmlEscaped();
    const QString cellsHtml =
        row == 0 ? HeaderCellOpen + cells.join(QStringLiteral("</th>") + HeaderCellOpen) +
                       QStringLiteral("</th>")
                 : QStringLiteral("<td>") + cells.join(QStringLiteral("</td><td>")) +
                       QStringLiteral("</td>");
    // The header is row 0, so it and the even rows are grey while odd rows stay plain.
    html += row % 2 == 1 ? QStringLiteral("<tr>") + cellsHtml + QStringLiteral("</tr>")
                         : QStringLiteral("<tr style=\"background-color: #dddddd;\"> ") +
                               cellsHtml + QStringLiteral("</tr>");
  }
  return WithEntities(html + QStringLiteral("</table>"));
}

QString ReportBlockEnd() {
  return QStringLiteral(" <br/>\r");
}

QString PictureHtml(const QImage& APicture) {
  // The picture is encoded in memory through the buffer, so the page needs no image file beside
  // it.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  APicture.save(&buffer, "PNG");
  return QStringLiteral("<img style=\"display:block;\" id=\"base64image\" "
                        "src=\"data:image/png;base64,") +
         QString::fromLatin1(Base64Lines(png)) + QStringLiteral("\" alt=\"Chart\" />");
}
