#pragma once

// The chart's ratio menu, on the chart's own ratio button and on the main window's.

#include <QString>
#include <functional>

class QMenu;
class TFinance;
class TRatio;

// Fills AMenu with the engine's chart ratios, AShown checked; a chosen item stays checked and
// calls AChoose with its ratio's name.
void FillChartRatioMenu(QMenu& AMenu, const TFinance& AFin, const TRatio* AShown,
                        const std::function<void(const QString&)>& AChoose);
