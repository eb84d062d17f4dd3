#pragma once

// Text sizes that tests can compute by hand: every character half the font size wide (bold
// one more pixel), lines four pixels taller than the font size.

#include "TextMeasure.h"

class TFixedTextMeasure final : public ITextMeasure {
public:
  double TextWidth(const QString& AText, int ASize, bool ABold = false) const override {
    return double(AText.size()) * (ASize / 2.0 + (ABold ? 1 : 0));
  }
  double LineHeight(int ASize) const override { return ASize + 4; }
};
