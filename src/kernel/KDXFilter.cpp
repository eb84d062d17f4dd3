/*
 * Builds single-segment conditions and clears a filter of conditions that have no effect.
 */
#include "KDXFilter.h"

bool TKDXParameter::IsEmpty() const {
  // ValueDate, Value and ValueStr are not looked at: a Value of 5 with no Condition still counts
  // as empty.
  return Condition == TCondition::None && DateRange == TDateRange::None && FSegments->IsEmpty() &&
         !Exclude && !EmptyInclude;
}

std::shared_ptr<TKDXParameter> NewSegmentCondition(const QString& AColumn,
                                                   const QString& ASegment) {
  auto condition = std::make_shared<TKDXParameter>();
  condition->Name = AColumn;
  auto segment = std::make_shared<TKDXSegment>();
  segment->Name = ASegment;
  condition->Segments()->Add(segment);
  return condition;
}

void TKDXFilter::DeleteEmptyParameters() {
  // Runs backwards so that a deletion does not shift items still to be checked.
  for (int i = FParameters->Count() - 1; i >= 0; --i) {
    if (FParameters->Elements(i)->IsEmpty())
      FParameters->Delete(i);
  }
}
