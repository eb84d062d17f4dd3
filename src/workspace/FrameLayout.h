#pragma once

// The sizes of an analysis frame that the settings keep between runs ("Common": PropertiesWidth,
// PanelHeight, RateWidth, RateIndex), apart from the widgets they size.

class QSettings;

struct TFrameLayout {
  // Width of the info grid.
  double PropertiesWidth = 320;
  // Height of the inner tab control above the chart area.
  double PanelHeight = 480;
  // Width of the info grid's ratio column, and its position (0 or 1).
  double RateWidth = 170;
  int RateIndex = 0;

  // Each value from the settings, the current one when missing or unreadable.
  void Load(const QSettings& ASettings);
  void Save(QSettings& ASettings) const;
  // The tab control's height in a frame of AFrameHeight: the stored height, lowered so that the
  // chart area keeps at least AChartMinSize.
  double FittedPanelHeight(double AFrameHeight, double AChartMinSize) const;
  // The info grid shows its value column first.
  bool ValueColumnFirst() const { return RateIndex == 1; }
};
