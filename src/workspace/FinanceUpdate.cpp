/*
 * Sorts load statuses into data held or not, and repeats an update while its source has changed
 * and the user confirms the dialog.
 */
#include "FinanceUpdate.h"

bool IsFinanceLoaded(TFinStatus AStatus) {
  return AStatus == TFinStatus::FinOk || AStatus == TFinStatus::FinPartDataErr;
}

bool UpdateFinanceWithSourceRepeat(const std::function<TFinStatus()>& AUpdate,
                                   const std::function<bool()>& AEditSource) {
  for (;;) {
    const TFinStatus status = AUpdate();
    if (status != TFinStatus::FinSrcChanged)
      return IsFinanceLoaded(status);
    if (!AEditSource())
      return false;
  }
}
