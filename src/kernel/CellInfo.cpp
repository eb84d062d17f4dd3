/*
 * Turns one computed figure into the texts and HTML fragments that display it. The number, the
 * stored text and the attached ratio together decide the form: a stored text can win over the
 * number, and the ratio supplies the formatting and the scaling of allocations. The colours, signs
 * and styles depend only on the grade, which a separate function derives from the change as a
 * fraction. Nothing here alters a cell.
 */
#include "CellInfo.h"

#include "Ratio.h"
#include "ValueTexts.h"
#include "ovConstants.h"

#include <cmath>

namespace {

// Whether a text holds a duration: a digit followed by the unit letter, so that a symbol such as
// "pcs" or "USD" is no duration.
bool HasDurationUnit(const QString& AText, const QString& AUnit) {
  // Goes on past an occurrence without a digit before it: with the unit "s", "pcs 5s" fails at the
  // first s and matches at the second. A unit at position 0 has no digit before it and doesn't
  // count.
  for (qsizetype at = AText.indexOf(AUnit, 0, Qt::CaseInsensitive); at >= 0;
       at = AText.indexOf(AUnit, at + 1, Qt::CaseInsensitive)) {
    if (at > 0 && AText[at - 1].isDigit())
      return true;
  }
  return false;
}

} // namespace

QString TCellInfo::AsString() const {
  QString text = FAsString.isEmpty() ? NumberText(FAsDouble) : FAsString;
  for (const std::unique_ptr<TCellInfo>& cell : FRatiosAdditional)
    text += u' ' + cell->AsString();
  return text;
}

// A share of 0.25 is shown as 25. The no-value marker would be scaled too, so callers test
// FAsDouble for it first.
double TCellInfo::ShownValue() const {
  return FRatio && FRatio->DividedBy() == TDivideByType::Allocation ? FAsDouble * 100 : FAsDouble;
}

QString TCellInfo::AsSmartString(bool AAddSymbol) const {
  if (FAsDouble == NoValueFloat)
    return {};
  if (FRatio && FRatio->RatioType() == TRatioType::Text)
    return AsString();
  if (!FRatiosAdditional.empty())
    return AsString();
  // A stored text is kept only if it is a percentage or a duration; other stored texts give way to
  // the formatted number.
  if (!FAsString.isEmpty() &&
      (FAsString.endsWith(u'%') || HasDurationUnit(FAsString, GlobalStrings.Hours) ||
       HasDurationUnit(FAsString, GlobalStrings.Seconds)))
    return FAsString;
  const QString formatted = FormatRatioValue(FRatio, AAddSymbol, ShownValue());
  // The limits apply to the unscaled value. A plain 1234567 passes and is grouped as 1 234 567,
  // without the symbol; 99.5 keeps the ratio's format.
  if (!std::isfinite(FAsDouble) || FAsDouble < 100 || FAsDouble > 99999999 || formatted.isEmpty() ||
      formatted.endsWith(u'%') || (FRatio && IsDurationRatio(*FRatio)))
    return formatted;
  return GroupedWholeNumber(FAsDouble);
}

QString TCellInfo::AsSmartChange() const {
  // A cell without a value or without a change shows neither.
  QString text =
      FAsDouble == NoValueFloat ? QString() : FormatRatioValue(FRatio, false, ShownValue());
  if (std::isfinite(FChange) && FChange != NoValueFloat)
    text += FormatChangeArrow(FChange);
  return text;
}

QString TCellInfo::ChangeAsHTML() const {
  if (FChange == NoValueFloat)
    return {};
  // Stays empty for the middle grade and for none, so that only the font size is set.
  QString colour;
  switch (FEvaluation) {
  case TEvaluation::Awful:
  case TEvaluation::Bad:
  case TEvaluation::WorseUsual:
    colour = QStringLiteral("color: #F65314;");
    break;
  case TEvaluation::BetterUsual:
  case TEvaluation::Good:
  case TEvaluation::Excellent:
    colour = QStringLiteral("color: #66757F;");
    break;
  default:
    break;
  }
  return QStringLiteral("<div style=\"font-size: 75%;") + colour + QStringLiteral("\">") +
         FChangeAsString.toHtmlEscaped() + QStringLiteral("</div>");
}

QString TCellInfo::HTMLSign() const {
  switch (FEvaluation) {
  case TEvaluation::Awful:
    return QStringLiteral("&#9660;");
  case TEvaluation::Bad:
    return QStringLiteral("&#5121;");
  case TEvaluation::WorseUsual:
    return QStringLiteral("&#8595;");
  case TEvaluation::BetterUsual:
    return QStringLiteral("&#8593;");
  case TEvaluation::Good:
    return QStringLiteral("&#5123;");
  case TEvaluation::Excellent:
    return QStringLiteral("&#9650;");
  default:
    return {};
  }
}

QString TCellInfo::HTMLStyle() const {
  switch (FEvaluation) {
  case TEvaluation::Awful:
    return QStringLiteral(
        "style=\"color:#FFFFFF; background-color:#FF0000;border: 2px solid #000000;\"");
  case TEvaluation::Bad:
    return QStringLiteral("style=\"background-color:#ffcccb;border: 2px solid #000000;\"");
  case TEvaluation::WorseUsual:
    return QStringLiteral("style=\"color:#DD0000;border: 2px solid #000000;\"");
  case TEvaluation::BetterUsual:
    return QStringLiteral("style=\"color:#006400;border: 2px solid #000000;\"");
  case TEvaluation::Good:
    return QStringLiteral("style=\"background-color:#7CFC00;border: 2px solid #000000;\"");
  case TEvaluation::Excellent:
    return QStringLiteral("style=\"background-color:#32CD32;border: 2px solid #000000;\"");
  default:
    return QStringLiteral("style=\"border: 2px solid #000000;\"");
  }
}

// Takes the first band whose limit lies strictly below the change, so the bands must stay in
// descending order. A change of 0.35 fails 0.5 and passes 0.3, giving Good; exactly 0.1 is still
// Usual, and exactly -0.5 falls through to Awful.
TEvaluation EvaluationOfChange(double AChange) {
  // NaN fails every comparison and would otherwise end as Awful.
  if (std::isnan(AChange))
    return TEvaluation::None;
  static constexpr struct {
    double Above;
    TEvaluation Grade;
  } bands[] = {{0.5, TEvaluation::Excellent},   {0.3, TEvaluation::Good},
               {0.1, TEvaluation::BetterUsual}, {-0.1, TEvaluation::Usual},
               {-0.3, TEvaluation::WorseUsual}, {-0.5, TEvaluation::Bad}};
  for (const auto& band : bands) {
    if (AChange > band.Above)
      return band.Grade;
  }
  return TEvaluation::Awful;
}
