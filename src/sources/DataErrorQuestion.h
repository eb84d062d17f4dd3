#pragma once

// The loader's question about a row whose amount does not read as a number.

#include "ovEnum.h"

#include <QString>

OV_ENUM(TDataErrorResult, uint8_t, erCancel, erIgnore, erIgnoreAll)

// Answers the question for one bad row: stop the load, skip the row, or skip it and every later
// bad row of the load without asking again. The loader reports at the end of a load how many
// rows it skipped.
class IDataErrorQuestion {
public:
  virtual ~IDataErrorQuestion() = default;
  // ARow: the row number shown to the user; AColumn: the column's name.
  virtual TDataErrorResult Ask(int ARow, const QString& AColumn, const QString& AMessage) = 0;
  virtual void RowsIgnored(int ACount) { (void)ACount; }
};

// The answer of a run without a window: skip every bad row, never block, and log how many were
// skipped.
class TSilentDataErrorQuestion final : public IDataErrorQuestion {
public:
  TDataErrorResult Ask(int ARow, const QString& AColumn, const QString& AMessage) override;
  void RowsIgnored(int ACount) override;
  // The bad rows asked about and the rows reported skipped, since creation.
  int Asked() const { return FAsked; }
  int Ignored() const { return FIgnored; }

private:
  int FAsked = 0;
  int FIgnored = 0;
};
