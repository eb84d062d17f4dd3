#pragma once

#include <QHash>
#include <QString>

// Plan values of segments, by segment name.
class TPlan {
public:
  // Empties the values; the default and the total stay.
  void Clear() { FValues.clear(); }

  // The total for the name of the whole data ("Total"), else the segment's value, else the
  // default value.
  double GetValue(const QString& AKey) const;

  double DefaultValue() const { return FDefaultValue; }
  void SetDefaultValue(double AValue) { FDefaultValue = AValue; }
  double TotalValue() const { return FTotalValue; }
  void SetTotalValue(double AValue) { FTotalValue = AValue; }
  const QHash<QString, double>& Values() const { return FValues; }
  void SetValue(const QString& AKey, double AValue) { FValues.insert(AKey, AValue); }

private:
  QHash<QString, double> FValues;
  double FDefaultValue = 0;
  double FTotalValue = 0;
};
