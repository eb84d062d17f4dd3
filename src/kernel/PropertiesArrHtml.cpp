// The HTML forms of a result table: the report table with value bars, a plain segment table and
// the totals alone. Data texts (names, cell texts) are escaped before they enter the markup.

#include "KernelFin.h"
#include "Parameter.h"
#include "PropertiesArr.h"
#include "Ratio.h"
#include "ValueTexts.h"
#include "ovConstants.h"
#include "ovNoValue.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int ValueColumnWidth = 150;
// In pixels: the bar length of a value equal to the ratio's Max.
constexpr double FullBarLength = 50;

const QString TableOpen = QStringLiteral(
    "<table style=\"font-family: arial, sans-serif; border-collapse: collapse; \"> ");
const QString TableClose = QStringLiteral("</table>");
const QString LineBreak = QStringLiteral("\r\n");
const QString DivClose = QStringLiteral("</div>");
const QString CellClose = QStringLiteral("</td>");
const QString RowClose = QStringLiteral("</tr>");
const QString SpanClose = QStringLiteral("</span>");
const QString ValueCellOpen = QStringLiteral("<td style=\"padding: 1px;\" >");
// The colours carry their own semicolon, because they are pasted into style attributes where
// another property may follow directly, as in GapBlock.
const QString GrowthColour = QStringLiteral("#2a726f;");
const QString DeclineColour = QStringLiteral("#F65314;");
const QString OddRowColour = QStringLiteral("#dddddd;");
const QString EvenRowColour = QStringLiteral("#ffffff;");
const QString Rouble = QStringLiteral("₽");
const QString RoubleEntity = QStringLiteral("&#8381;");
const QString UpArrow = QStringLiteral("▲");
const QString DownArrow = QStringLiteral("▼");

// Must run before WithEntities and Blanks: escaping afterwards would turn the ampersand of their
// entities into &amp; and show the entity as text.
QString Escaped(const QString& AText) {
  return AText.toHtmlEscaped();
}

QString RoubleAsEntity(QString AText) {
  return AText.replace(Rouble, RoubleEntity);
}

// The entities of the rouble sign, the arrows and the no-break space.
QString WithEntities(QString AText) {
  return RoubleAsEntity(std::move(AText))
      .replace(UpArrow, QStringLiteral("&#9650;"))
      .replace(DownArrow, QStringLiteral("&#9660;"))
      .replace(QChar(0x00A0), QStringLiteral("&nbsp;"));
}

// Meant for plain text only; on finished markup it would also replace the spaces between a tag and
// its attributes.
QString Blanks(QString AText) {
  return AText.replace(u' ', QStringLiteral("&nbsp;"));
}

QString ChangeColour(const TCellInfo& ACell) {
  // An unchanged value counts as growth.
  return ACell.Change() >= 0 ? GrowthColour : DeclineColour;
}

// The position of the change's arrow in a text: the first up arrow, else the first down arrow.
qsizetype ArrowPosition(const QString& AText) {
  const qsizetype up = AText.indexOf(UpArrow);
  return up >= 0 ? up : AText.indexOf(DownArrow);
}

// A bar length for a value against the ratio's largest one, from 0 to the full length; none
// when there is no usable largest value or value.
std::optional<int> BarLength(double AValue, double AMax) {
  // A zero Max would divide by zero, and NoValueFloat marks an absent number. A NaN value is not
  // caught here but by the check on the computed length.
  if (AMax == 0 || std::isnan(AMax) || AMax == NoValueFloat || AValue == NoValueFloat)
    return std::nullopt;
  // A value of 30 against a Max of 100 gives 15 pixels.
  const double length = std::nearbyint(FullBarLength * AValue / AMax);
  if (std::isnan(length))
    return std::nullopt;
  // Clamping comes before the conversion, since a huge or infinite double does not fit an int.
  // Values above Max draw the full 50, negative ones 0.
  return int(std::clamp(length, 0.0, FullBarLength));
}

QString Length(int AValue) {
  // Bar passes differences that can fall below zero, such as b - 1 for a base length of 0; a
  // negative CSS width would be invalid.
  return QString::number(std::max(AValue, 0));
}

// Left piece of a growth bar, rounded on its outer side only because the gap and the growth piece
// join it on the right. The blocks float left, which puts them side by side.
QString BaseBlock(int ALength) {
  return QStringLiteral(" <div style=\"margin-top:3px;margin-left:3px; width:") + Length(ALength) +
         QStringLiteral("px; height:12px; background-color:#8cb0ae; border-top-left-radius:3px; "
                        "border-bottom-left-radius:3px; float:left;\" ></div> ");
}

// Painted in the row's own background, so that the bar looks cut in two. The colour has to match
// the one DataRowHtml gives the row.
QString GapBlock(const QString& ABackground) {
  return QStringLiteral(" <div style=\"margin-top:3px; width:2px; height:12px; background-color:") +
         ABackground + QStringLiteral(" float:left;\" ></div> ");
}

QString GrowthBlock(int ALength) {
  return QStringLiteral(" <div style=\"margin-top:3px; width:") + Length(ALength) +
         QStringLiteral("px; height:12px; background-color:#8cb0ae; border-top-right-radius:3px; "
                        "border-bottom-right-radius:3px;float:left;\" ></div> ");
}

QString WholeBlock(int ALength) {
  return QStringLiteral(" <div style=\"margin-top:3px;margin-left:3px;  width:") + Length(ALength) +
         QStringLiteral(
             "px; height:12px; background-color:#8cb0ae; border-radius:3px;float:left;\" "
             "></div> ");
}

QString CurrentBlock(int ALength) {
  return QStringLiteral(" <div style=\"margin-top:3px;margin-left:3px; margin-left:3px; width:") +
         Length(ALength) +
         QStringLiteral("px; height:12px; background-color:#8cb0ae; border-top-left-radius:3px; "
                        "border-bottom-left-radius:3px; float:left;\" ></div> ");
}

// Right piece of a loss bar: the stretch from the current value up to the base value, in a colour
// of its own.
QString LossBlock(int ALength) {
  return QStringLiteral(" <div style=\"margin-top:3px; width:") + Length(ALength) +
         QStringLiteral("px; height:12px; background-color:#ed9379;float:left; "
                        "border-top-right-radius:3px; border-bottom-right-radius:3px;\" ></div> ");
}

QString PlainBlock(int ALength) {
  return QStringLiteral(" <div style=\"margin-top:3px; width:") + Length(ALength) +
         QStringLiteral("px; height:12px; background-color:#8cb0ae; float:left; "
                        "border-radius:3px;\" ></div> ");
}

// The bar of a cell: with comparison the base and the growth, or the current value and the
// loss; without, the value alone.
QString Bar(const TCellInfo& ACell, const TRatio& ARatio, bool ACompare,
            const QString& ABackground) {
  const std::optional<int> current = BarLength(ACell.AsDouble(), ARatio.Max());
  if (!current)
    return {};
  const int w = *current;
  // Without comparison a zero length needs no markup; with comparison it goes on, since the loss
  // piece may still have a length.
  if (!ACompare)
    return w == 0 ? QString() : PlainBlock(w);
  // A base value that gives no length counts as 0, so the cell is drawn as growth from nothing
  // unless its change is negative.
  const int b = BarLength(ACell.AsDoubleBase(), ARatio.Max()).value_or(0);
  // The two pieces together reach the base length: with w = 10 and b = 20, 10 pixels of current
  // value and 10 of loss.
  if (ACell.Change() < 0)
    return CurrentBlock(w) + LossBlock(b - w);
  // The pieces add up to the current length: with b = 10 and w = 20 they are 9 for the base, 2 for
  // the gap and 9 for the growth. The margin of 3 leaves the growth piece at least 3 pixels wide;
  // a smaller growth, such as b = 10 and w = 12, is drawn as one whole block.
  if (b + 3 < w)
    return BaseBlock(b - 1) + GapBlock(ABackground) + GrowthBlock(w - b - 1);
  return WholeBlock(w);
}

QString TotalLabelCell() {
  return QStringLiteral("<td style=\"font-weight: bold; text-align: right;padding: 1px;\"> <span "
                        "style=\"margin-right: 26px;\">") +
         Escaped(GlobalStrings.Total) + QStringLiteral("</span></td>");
}

QString Wrapped(const QStringList& ARows) {
  QString html = TableOpen;
  for (const QString& row : ARows)
    html += row + LineBreak;
  return html + TableClose + LineBreak;
}

} // namespace

bool TPropertiesArr::IsComparePeriods() const {
  // Without an engine the table is drawn as if there were no comparison.
  return FFin && FFin->IsComparePeriods();
}

bool TPropertiesArr::IsTotalRow(const TClusterRatios& ARow) const {
  // Compares addresses, not names, so a segment that merely has the total's name is still an
  // ordinary row.
  return &ARow == FTotal || (FFin && ARow.Cluster() == &FFin->All());
}

std::vector<std::pair<int, const TRatio*>> TPropertiesArr::ShownRatios() const {
  std::vector<std::pair<int, const TRatio*>> shown;
  for (std::size_t j = 0; j < FRatios.size(); ++j) {
    // The position in FRatios is kept with each ratio, because the cells of a row follow FRatios
    // and not the shown columns. If the middle one of three ratios is left out, the result holds
    // the indexes 0 and 2.
    if (FRatios[j] && !FRatios[j]->AutoFromUserRatio())
      shown.emplace_back(int(j), FRatios[j]);
  }
  return shown;
}

QString TPropertiesArr::TotalsRowHtml() const {
  QString html = QStringLiteral("<tr style=\" text-align: center; vertical-align:bottom; "
                                "background-color: #dddddd; \"> <td width=\"200\" "
                                "style=\"padding: 1px;\"> </td>");
  // The totals come from the last shown row, not from FTotal. This relies on the row order of a
  // plain table, where the total row is the last; a cross table has it first, but does not reach
  // this method through ToHTML.
  const TClusterRatios* last = FSegmentValues.empty() ? nullptr : FSegmentValues.back();
  const bool compare = IsComparePeriods();
  for (const auto& [index, ratio] : ShownRatios()) {
    const TCellInfo* cell = last ? last->Value(index) : nullptr;
    QString text;
    if (cell) {
      text = Escaped(cell->AsSmartString(true));
      const double value = cell->AsDouble();
      // The unit follows only numbers from 100 to 99999999: 99 stays bare, 100 gets it.
      // Percentages and durations are left as they are.
      if (value >= 100 && value <= 99999999 && !text.endsWith(u'%') && !IsDurationRatio(*ratio))
        text += u' ' + Escaped(ratio->GetUserSymbol());
      if (compare) {
        QString change;
        // For a zero value the line below stays in the cell, but empty.
        if (value != 0) {
          change = Escaped(cell->AsSmartChange());
          const qsizetype arrow = ArrowPosition(change);
          if (arrow >= 0)
            change = change.mid(arrow);
        }
        text += QStringLiteral("<div style=\"line-height: 60%;font-size: 50%; color: ") +
                ChangeColour(*cell) + QStringLiteral("\">") + Blanks(change) + DivClose;
      }
      text = WithEntities(text);
    }
    // Only the fixed template goes through arg; the data text is appended afterwards, so a "%1"
    // inside it is not taken for a placeholder.
    html += QStringLiteral("<td  width=\"%1\" style=\" padding: 1px;\">").arg(ValueColumnWidth) +
            QStringLiteral("<div style=\"font-size: 150%; color: #2a726f; padding: 5px;\">") +
            text + DivClose + CellClose;
  }
  return html + RowClose;
}

QString TPropertiesArr::NamesRowHtml() const {
  // The corner cell is written even without a parameter, so that the ratio names stay above their
  // values.
  QString html = QStringLiteral("<tr  style=\" text-align: center; vertical-align:bottom; "
                                "background-color: #dddddd; color: #707070; \"> <td width=\"150\" "
                                "style=\"padding: 1px;\">") +
                 (FParameter ? Escaped(FParameter->Name()) : QString()) + CellClose;
  for (const auto& [index, ratio] : ShownRatios())
    html += QStringLiteral("<td  style=\"padding: 1px;\">") + Escaped(ratio->Name()) + CellClose;
  return html + RowClose;
}

QString TPropertiesArr::DataRowHtml(const TClusterRatios& ARow, int ANumber) const {
  // Numbers count from 0, so the first shown row gets the even colour. The same colour goes to Bar
  // for the gap.
  const QString& background = ANumber % 2 != 0 ? OddRowColour : EvenRowColour;
  const bool total = IsTotalRow(ARow);
  const bool compare = IsComparePeriods();
  QString html = QStringLiteral("<tr style=\"text-align: right;background-color:") + background +
                 QStringLiteral("\"> ");
  html += total ? TotalLabelCell()
                : QStringLiteral("<td style=\"padding: 1px;text-align: left;\">") +
                      Escaped(ARow.Name()) + CellClose;
  for (const auto& [index, ratio] : ShownRatios()) {
    const TCellInfo* cell = ARow.Value(index);
    QString text;
    QString bar;
    if (cell) {
      if (compare) {
        // Escaping and blanks are finished before the span is added, so they touch the text alone
        // and not the span's attributes.
        text = Blanks(Escaped(cell->AsSmartChange()));
        const qsizetype arrow = ArrowPosition(text);
        if (arrow >= 0) {
          // The part before the arrow keeps the normal size, and the arrow with the rest becomes
          // small and coloured. A zero value loses that rest, leaving an empty span.
          text = text.left(arrow) + QStringLiteral("<span style=\"font-size: 70%; color: ") +
                 ChangeColour(*cell) + QStringLiteral("\">") +
                 (cell->AsDouble() == 0 ? QString() : text.mid(arrow)) + SpanClose;
        }
      } else {
        text = Escaped(cell->AsSmartString(false));
      }
      // Comes after the split, because it turns the arrows into entities, which ArrowPosition
      // would no longer find.
      text = WithEntities(text);
      if (!total)
        bar = Bar(*cell, *ratio, compare, background);
    }
    // The bar stands before the text because its blocks float left, while the row aligns the text
    // to the right. A missing cell still yields an empty table cell, which keeps the later columns
    // in place.
    html += ValueCellOpen + bar + text + CellClose;
  }
  // Runs over the whole row, so a rouble sign in a segment name is covered too. Repeating it on a
  // converted text changes nothing, as the entity does not contain the sign.
  return RoubleAsEntity(html + RowClose);
}

QString TPropertiesArr::ToHTML() const {
  QStringList rows;
  if (HasHeaderRows()) {
    // Without a shown row there are no totals to show.
    if (!FSegmentValues.empty())
      rows << TotalsRowHtml();
    rows << NamesRowHtml();
  }
  // The loop takes in every shown row, so the one already used for the totals at the top appears
  // again here. Numbering by shown position keeps the stripes alternating when the trigger hides
  // rows.
  for (std::size_t i = 0; i < FSegmentValues.size(); ++i)
    rows << DataRowHtml(*FSegmentValues[i], int(i));
  return Wrapped(rows);
}

// Builds its own header without asking HasHeaderRows, so a cross table gets one here as well.
QString TPropertiesArr::ToHTMLStyle1() const {
  QStringList rows;
  QString header = QStringLiteral("<tr  style=\" text-align: left; vertical-align:bottom; "
                                  "font-weight: bold; background-color: #dddddd; \"> <td "
                                  "width=\"150\" style=\"padding: 1px;\">") +
                   (FParameter ? Escaped(FParameter->Name()) : QString()) + CellClose;
  for (const auto& [index, ratio] : ShownRatios())
    header += QStringLiteral("<td  width=\"100\" style=\" padding: 1px;\">") +
              Escaped(ratio->Name()) + CellClose;
  rows << header + RowClose;
  for (std::size_t i = 0; i < FSegmentValues.size(); ++i) {
    const TClusterRatios& row = *FSegmentValues[i];
    QString html =
        i % 2 != 0 ? QStringLiteral("<tr style=\"text-align: left;background-color: #dddddd;\"> ")
                   : QStringLiteral("<tr style=\"text-align: left;\"> ");
    html += IsTotalRow(row)
                ? TotalLabelCell()
                : QStringLiteral("<td style=\"padding: 1px;\">") + Escaped(row.Name()) + CellClose;
    for (const auto& [index, ratio] : ShownRatios()) {
      const TCellInfo* cell = row.Value(index);
      // Only the value text is escaped. HTMLSign and ChangeAsHTML enter as markup, so any data
      // text inside them has to be escaped by the cell itself.
      html +=
          ValueCellOpen +
          (cell ? cell->HTMLSign() + Escaped(cell->AsString()) + cell->ChangeAsHTML() : QString()) +
          CellClose;
    }
    rows << RoubleAsEntity(html + RowClose);
  }
  return Wrapped(rows);
}

QString TPropertiesArr::MainToHTML() const {
  // Reads FTotal directly, so the result does not depend on which rows the trigger shows; SetTotal
  // must have been called before.
  if (!FTotal)
    return {};
  QString names =
      QStringLiteral("<tr  style=\" text-align: left; vertical-align:bottom; color: #66757F; \">");
  QString values = QStringLiteral("<tr style=\"text-align: left;\"> ");
  // Names and values grow in the same pass, one cell each per ratio, which keeps every value under
  // its name.
  for (const auto& [index, ratio] : ShownRatios()) {
    names += QStringLiteral("<td  width=\"150\" style=\" padding: 1px;\">") +
             Escaped(ratio->Name()) + CellClose;
    const TCellInfo* cell = FTotal->Value(index);
    // The div of the large font is closed in both branches: before the change, so that this is not
    // enlarged too, and for a missing cell, so that the markup stays balanced.
    values += QStringLiteral("<td style=\"padding: 1px; \" > <div style=\"font-size: 200%;\">") +
              (cell ? cell->HTMLSign() + Escaped(cell->AsString()) + DivClose + cell->ChangeAsHTML()
                    : DivClose) +
              CellClose;
  }
  return Wrapped({RoubleAsEntity(names + RowClose), RoubleAsEntity(values + RowClose)});
}
