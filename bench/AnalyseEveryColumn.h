#pragma once

// The options step of the program confirmed with every column analysed.

#include "KernelFin.h"
#include "Parameter.h"
#include "TimeMoneyOptions.h"

class TAnalyseEveryColumn final : public ITimeMoneyOptions {
public:
  bool ExecuteCommon(TFinance& AKernel, bool, const std::shared_ptr<IDocument>&) override {
    AnalyseEveryColumn(AKernel);
    return true;
  }
  static void AnalyseEveryColumn(TFinance& AKernel) {
    for (const std::unique_ptr<TParameter>& column : AKernel.ParametersInitial())
      AKernel.Parameters().push_back(column.get());
  }
};
