/*
 * Pins the report's HTML as exact strings: header, periods, evaluation block, grid table and
 * embedded picture. The grid takes two steps, first to delimited text and then to a table, so
 * escaping is checked on the final markup. The last test leaves the markup aside, writes a real
 * file and reads it back.
 */
#include "HtmlReport.h"
#include "GridText.h"
#include "ReportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// The style is repeated in each header cell, so the table test splices this in before both column
// names.
const QString Th =
    QStringLiteral("<th style=\"border: 1px solid #dddddd; text-align: left; padding: 8px;\">");

TEST(HtmlReport, TheHeaderDropsOnlyTheLastExtension) {
  // Just the text after the last dot goes, so .2026 stays. In the second case "kdx" also stands at
  // the start of the name and must survive there.
  EXPECT_EQ(ReportHeaderFromDocumentName("/data/Deals.2026.kdx"), "Deals.2026");
  EXPECT_EQ(ReportHeaderFromDocumentName("/data/kdx-report.kdx"), "kdx-report");
  EXPECT_EQ(ReportHeaderFromDocumentName("Sales"), "Sales");
}

TEST(HtmlReport, TheStartNamesThePeriodsAndEscapesTheHeader) {
  const QString opening = QStringLiteral(
      "<!DOCTYPE html> <html> <head><meta charset=\"utf-8\"></head> <body style=\"font-family: "
      "arial,sans-serif;color: #292F33; \"><span style=\"font-size: 150%; color: #2a726f;width: "
      "700px;\">R&amp;D &lt;b&gt;&quot;x&quot; </span>  <div style=\"font-family: "
      "arial,sans-serif; border-collapse: collapse;font-size: 75%;\"> <b>03/11/2023 - "
      "03/20/2023</b> ");
  // Without a second period the opening is closed at once; with one, the comparison text goes
  // between the same opening and the closing tag.
  EXPECT_EQ(ReportStart("R&D <b>\"x\"", {"03/11/2023", "03/20/2023"}, std::nullopt),
            opening + " </div>");
  EXPECT_EQ(ReportStart("R&D <b>\"x\"", {"03/11/2023", "03/20/2023"},
                        TReportPeriod{"03/01/2023", "03/10/2023"}),
            opening + "Compare to 03/01/2023 - 03/10/2023 </div>");
}

TEST(HtmlReport, TheEvaluationBlockEscapesItsNamesAndTakesItsColour) {
  // The view name and the file name both carry markup characters and must both come out escaped.
  // The shown word "Good" is passed apart from the enum value, which picks the colour.
  EXPECT_EQ(EvaluationBlock("<View>", "a&b.kdx", "Good", TEvaluation::Good),
            " <div >   <table> <tr>  <td width=\"420\"><div style=\"margin-left: 20px;font-size: "
            "125%;color: #707070;\"><b>&lt;View&gt; </b> </div>  <div style=\"margin-left: "
            "20px;font-size: 75%;color: #707070;\">Project file: a&amp;b.kdx</div> </td>  <td "
            "style=\"font-size: 200%;color:#2a726f;\"><span style=\"margin-left: "
            "5px;\">Good</span></td> </tr> </table> </div> ");
  struct TCase {
    TEvaluation Evaluation;
    QString Colour;
  };
  // Colours carry their own semicolon, as they are placed straight after "color:". Grades below
  // usual share one colour, grades above it another, and Usual and None give an empty string.
  for (const TCase& c : {TCase{TEvaluation::Awful, "#F65314;"},
                         {TEvaluation::Bad, "#F65314;"},
                         {TEvaluation::WorseUsual, "#F65314;"},
                         {TEvaluation::Usual, ""},
                         {TEvaluation::None, ""},
                         {TEvaluation::BetterUsual, "#2a726f;"},
                         {TEvaluation::Excellent, "#2a726f;"}})
    EXPECT_EQ(EvaluationColour(c.Evaluation), c.Colour);
}

TEST(HtmlReport, AGridBecomesATableWhoseCellsAreText) {
  QStandardItemModel grid;
  grid.setHorizontalHeaderLabels({"Manager", "Amount"});
  grid.appendRow({new QStandardItem("<b>Anna</b>"), new QStandardItem("1 200 ₽")});
  grid.appendRow({new QStandardItem("=cmd|' /C calc'!A0"), new QStandardItem("▲ 5 & \"x\"")});
  grid.appendRow({new QStandardItem("Boris"), new QStandardItem("▼ 3")});
  // The cells hold no semicolon, so the text splits back into columns without doubt.
  const QString text = GridToText(grid, {u';', false});
  // Shading starts with the header row and alternates: header shaded, Anna plain, the "=cmd" row
  // shaded, Boris plain. Signs outside Latin text become numeric entities, such as 8381 for the
  // rouble sign.
  EXPECT_EQ(GridTextToHtmlTable(text),
            "<table style=\"font-family: arial, sans-serif; border-collapse: collapse; \"> "
            "<tr style=\"background-color: #dddddd;\"> " +
                Th + "Manager</th>" + Th +
                "Amount</th></tr>"
                "<tr><td>&lt;b&gt;Anna&lt;/b&gt;</td><td>1 200 &#8381;</td></tr>"
                "<tr style=\"background-color: #dddddd;\"> <td>=cmd|' /C calc'!A0</td>"
                "<td>&#9650; 5 &amp; &quot;x&quot;</td></tr>"
                "<tr><td>Boris</td><td>&#9660; 3</td></tr></table>");
}

TEST(HtmlReport, APictureIsAnEmbeddedPngInShortLines) {
  QImage picture(40, 30, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  const QString html = PictureHtml(picture);
  const QString prefix = QStringLiteral(
      "<img style=\"display:block;\" id=\"base64image\" src=\"data:image/png;base64,");
  ASSERT_TRUE(html.startsWith(prefix));
  ASSERT_TRUE(html.endsWith("\" alt=\"Chart\" />"));
  // 16 is the length of the closing text checked just above, so what remains is the Base64 alone,
  // line breaks included.
  const QString base64 = html.mid(prefix.size(), html.size() - prefix.size() - 16);
  // 76 characters is the MIME limit for a line of Base64.
  for (const QString& line : base64.split("\r\n"))
    EXPECT_LE(line.size(), 76);
  QImage decoded;
  // fromBase64 skips the line breaks by default, so the wrapped text decodes as it stands. PNG is
  // lossless, so the pixel must match exactly.
  ASSERT_TRUE(decoded.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "PNG"));
  EXPECT_EQ(decoded.size(), picture.size());
  EXPECT_EQ(decoded.pixelColor(5, 5), QColor(Qt::darkCyan));
}

TEST(ReportFile, TheReportIsWrittenInAFolderOnlyTheUserMayEnter) {
  const QString first = WriteReportFile("<html>\nА ₽</html>");
  const QFileInfo file(first);
  EXPECT_EQ(file.fileName(), "CorvexReport.html");
  const QFileInfo folder(file.absolutePath());
  // The mask keeps the group and other bits, and none of them may be set. The owner still needs
  // the execute bit, without which a folder cannot be entered.
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  EXPECT_TRUE(folder.permissions().testFlag(QFile::ExeOwner));
  EXPECT_NE(folder.absoluteFilePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
  QFile written(first);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The lone line feed becomes CRLF, and a final CRLF is added although the input ended without
  // one.
  EXPECT_EQ(written.readAll(), QStringLiteral("<html>\r\nА ₽</html>\r\n").toUtf8());
  EXPECT_EQ(WriteReportFile("<html/>"), first); // the same file, replaced
}

} // namespace
