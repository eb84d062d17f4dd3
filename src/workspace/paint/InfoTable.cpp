/*
 * Builds the name and value rows of the info table, either by calculating the ratios for one
 * segment or by copying a parameter's properties. A segment without a parameter gets its bare name
 * as caption.
 */
#include "InfoTable.h"

#include "Cluster.h"
#include "KernelFin.h"
#include "Parameter.h"
#include "Ratio.h"
#include "RatioCellPlan.h"
#include "ValueTexts.h"

std::vector<TInfoRow> SegmentInfoRows(TFinance& AFin, TCluster& ASegment) {
  std::vector<TInfoRow> rows;
  const TParameter* parameter = ASegment.Parameter();
  rows.push_back({parameter ? parameter->Name() + QStringLiteral(" > ") + ASegment.Name()
                            : ASegment.Name(),
                  QString()});
  for (const std::shared_ptr<TRatio>& ratio : AFin.Ratios()) {
    if (!ratio->IsShowInControl(TRatioControl::rcInfo))
      continue;
    const QString formatted = ASegment.CalculateRatio(*ratio, false);
    const std::shared_ptr<TRatio> sub = ratio->SubFinRatio();
    // The formatted text comes first because it helps to choose the form: "12%" stays as it is, as
    // does a ratio that is, or refers to, a duration. Others are calculated again as plain
    // numbers.
    const bool keepFormatted = formatted.contains(u'%') || formatted.contains(u')') ||
                               IsDurationRatio(*ratio) || (sub && IsDurationRatio(*sub));
    rows.push_back({ratio->Name(), keepFormatted
                                       ? formatted
                                       : WithInfinitySigns(ASegment.CalculateRatio(*ratio, true))});
  }
  return rows;
}

std::optional<std::vector<TInfoRow>> ParameterInfoRows(TParameter& AParameter) {
  const std::vector<TParamProperty>* properties = AParameter.GetProperties();
  // A missing list gives nullopt, while an existing empty list gives an empty vector.
  if (!properties)
    return std::nullopt;
  std::vector<TInfoRow> rows;
  rows.reserve(properties->size());
  for (const TParamProperty& property : *properties)
    rows.push_back({property.Name, property.Value});
  return rows;
}
