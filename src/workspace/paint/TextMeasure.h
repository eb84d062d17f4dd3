#pragma once

// Widths and heights of texts at a font size: the font's metrics when painting, a fixed
// advance per character in tests.

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <map>
#include <utility>

class ITextMeasure {
public:
  virtual ~ITextMeasure() = default;
  virtual double TextWidth(const QString& AText, int ASize, bool ABold = false) const = 0;
  virtual double LineHeight(int ASize) const = 0;
};

// AText as it fits AWidth at a font size: whole when it fits, else its longest beginning that
// fits with "…" after it (only "…" when no character does).
QString ElidedText(const ITextMeasure& AMeasure, const QString& AText, int ASize, double AWidth,
                   bool ABold = false);

// Measures with a font family; the metrics of each size and weight are made once.
class TFontTextMeasure final : public ITextMeasure {
public:
  explicit TFontTextMeasure(QFont ABase) : FBase(std::move(ABase)) {}

  double TextWidth(const QString& AText, int ASize, bool ABold = false) const override;
  double LineHeight(int ASize) const override;
  const QFont& Base() const { return FBase; }
  // The base font at a pixel size and weight.
  QFont FontAt(int ASize, bool ABold) const;

private:
  const QFontMetricsF& Metrics(int ASize, bool ABold) const;

  QFont FBase;
  mutable std::map<std::pair<int, bool>, QFontMetricsF> FMetrics;
};
