/*
 * Keeps the frame's sizes in the settings and fits the panel height to the frame.
 */
#include "FrameLayout.h"

#include <QSettings>
#include <algorithm>
#include <cmath>

namespace {

double ReadFloat(const QSettings& ASettings, const QString& AKey, double ADefault) {
  bool ok = false;
  const double value = ASettings.value(AKey).toDouble(&ok);
  // Text such as "nan" or "inf" converts without an error, so the value itself is tested too.
  return ok && std::isfinite(value) && value >= 0 ? value : ADefault;
}

} // namespace

void TFrameLayout::Load(const QSettings& ASettings) {
  PropertiesWidth = ReadFloat(ASettings, QStringLiteral("Common/PropertiesWidth"), PropertiesWidth);
  PanelHeight = ReadFloat(ASettings, QStringLiteral("Common/PanelHeight"), PanelHeight);
  RateWidth = ReadFloat(ASettings, QStringLiteral("Common/RateWidth"), RateWidth);
  bool ok = false;
  const int index = ASettings.value(QStringLiteral("Common/RateIndex")).toInt(&ok);
  if (ok && (index == 0 || index == 1))
    RateIndex = index;
}

void TFrameLayout::Save(QSettings& ASettings) const {
  ASettings.setValue(QStringLiteral("Common/PropertiesWidth"), PropertiesWidth);
  ASettings.setValue(QStringLiteral("Common/PanelHeight"), PanelHeight);
  ASettings.setValue(QStringLiteral("Common/RateWidth"), RateWidth);
  ASettings.setValue(QStringLiteral("Common/RateIndex"), RateIndex);
}

double TFrameLayout::FittedPanelHeight(double AFrameHeight, double AChartMinSize) const {
  // With the stored 480, a frame of 700 and a chart minimum of 300, only 220 would be left, so the
  // result is 400. A frame of 200 gives 0, not a negative height. PanelHeight itself stays 480 for
  // a larger frame.
  if (AFrameHeight - PanelHeight >= AChartMinSize)
    return PanelHeight;
  return std::max(0.0, AFrameHeight - AChartMinSize);
}
