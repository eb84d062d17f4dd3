#pragma once

#include "ovTypes.h"

// What a spreadsheet document tells the project: the header and data area of its table.
class IExcelParameters {
public:
  virtual ~IExcelParameters() = default;
  virtual THeaderData GetHeaderData() const = 0;
};
