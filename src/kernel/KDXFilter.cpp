#include "KDXFilter.h"

bool TKDXParameter::IsEmpty() const {
  return Condition == TCondition::None && DateRange == TDateRange::None && FSegments->IsEmpty() &&
         !Exclude && !EmptyInclude;
}

void TKDXFilter::DeleteEmptyParameters() {
  for (int i = FParameters->Count() - 1; i >= 0; --i) {
    if (FParameters->Elements(i)->IsEmpty())
      FParameters->Delete(i);
  }
}
