#pragma once

// Paints a plan on a QPainter, each operation clipped to its own rectangle.

#include "PaintPlan.h"
#include "TextMeasure.h"

class QPainter;

void PaintPlanOn(QPainter& APainter, const TPaintPlan& APlan, const TFontTextMeasure& AFonts);
