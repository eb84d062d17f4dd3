#pragma once

// Fills an engine from the table copied into it: columns, segments, row objects, periods,
// filters and ratios.

#include "DataErrorQuestion.h"
#include "KernelFin.h"
#include "ovException.h"

#include <functional>

class IDocument;

// A failure of a load step; the message is the place, ": " and the text.
class EFinanceDataLoader : public Exception {
public:
  EFinanceDataLoader(const QString& APlace, const QString& AMessage);
  QString ClassName() const override { return QStringLiteral("EFinanceDataLoader"); }
};

class TFinanceDataLoader {
public:
  TFinanceDataLoader() = delete;

  // Turns AKernel's InitialData (row 0 the titles) into the engine's columns and rows and runs
  // the engine's passes. AShowSettings: a first load (standard ratios, every column classified,
  // the options step through the engine's OnShowSettings); false for a reload after the options
  // changed (columns, ratios and choices stay). ADocument, the source of the table, gives the
  // column kinds and the kind of source (none: no kinds, not a file). AQuestion is asked about
  // each row of a file document whose amount does not read as a number, and told at the end how
  // many rows were ignored.
  //
  // AChoosePeriods, when given, sets the engine's current and base periods once every other
  // step is done; the segments are then recalculated once, for those periods.
  //
  // A failure of the first phase is logged and ends the load with FinNone; one of the second
  // phase is shown as an error and ends it with the status reached. The engine's decimal
  // separator is the same after the load as before.
  static TFinStatus LoadFromArray(TFinance& AKernel, IDocument* ADocument, bool AShowSettings,
                                  IDataErrorQuestion& AQuestion,
                                  const std::function<void()>& AChoosePeriods = {});
};
