// The engine's passes over the analysed columns after loading, and the field type query.

#include "KernelFin.h"

#include <QHash>
#include <algorithm>

namespace {

// Values of a multi-value cell are the same when their trimmed, lower-cased texts are.
QString ValueKey(const QString& AValue) {
  return AValue.trimmed().toLower();
}

// The distinct values of a multi-value cell ordered by key: the first spelling of each key as
// split; blank values are dropped.
QStringList SplitValues(const QString& AText, QChar ASeparator) {
  std::vector<std::pair<QString, QString>> values; // key, value
  for (const QString& value : AText.split(ASeparator)) {
    QString key = ValueKey(value);
    if (!key.isEmpty())
      values.emplace_back(std::move(key), value);
  }
  // The sort must be stable: equal keys keep their split order, so the loop below meets the first
  // spelling first. "b,A,a" sorts to A, a, b and yields A, b.
  std::stable_sort(values.begin(), values.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList result;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i == 0 || values[i].first != values[i - 1].first)
      result.push_back(values[i].second);
  }
  return result;
}

} // namespace

TFieldType TFinance::TryParametersInitialType(int AColumn, int AColumnBase) const {
  // With column base 1 the type list is read two places further on, so column 0 takes entry 2. An
  // index outside the list gives ftUnknown.
  const int index = AColumnBase == 1 ? AColumn + 2 : AColumn;
  if (index < 0 || std::size_t(index) >= FParametersInitial.size())
    return TFieldType::ftUnknown;
  return FParametersInitial[std::size_t(index)]->FieldType();
}

void TFinance::NormalizeParameters() {
  StateChanged();
  // The predicate does two jobs: numerical columns are normalized as they are visited, and date
  // columns other than FParameterTime are dropped from the list. Dropping removes only the
  // pointer; the parameter itself is not deleted here.
  std::erase_if(FParameters, [this](TParameter* AParameter) {
    if (AParameter->ParameterType() == TParameterType::ptNumerical)
      AParameter->Normalize();
    return AParameter->ParameterType() == TParameterType::ptDate && AParameter != FParameterTime;
  });
}

void TFinance::SortClustersByTime() {
  StateChanged();
  if (!IsTimeUsed())
    return;
  // Checked once for the whole table and handed to each column. Rows with equal times count as
  // being in order.
  const bool rowsInTimeOrder =
      std::is_sorted(FTimons.begin(), FTimons.end(),
                     [](const TTimon& a, const TTimon& b) { return a.Time < b.Time; });
  for (TParameter* parameter : FParameters)
    parameter->SortSegmentsByTime(rowsInTimeOrder);
}

// Replaces each segment that stands for a multi-value cell by one segment per distinct value. A
// row with several values ends up in several segments.
void TFinance::SplitMultipleValues() {
  StateChanged();
  for (TParameter* parameter : FParameters) {
    const TFieldType kind = parameter->FieldType();
    if (kind != TFieldType::ftisMultiple && kind != TFieldType::ftisMultipleComma)
      continue;
    const QChar separator = kind == TFieldType::ftisMultiple ? u'|' : u',';
    QHash<QString, TCluster*> byKey;
    std::vector<TCluster*> made;
    // Going down from the last original index keeps the indices still to be visited valid when
    // segment i is deleted. This relies on new segments being added behind the original ones.
    for (int i = parameter->ClustersInitialCount() - 1; i >= 0; --i) {
      TCluster& visited = *parameter->ClusterInitial(i);
      const QStringList values = SplitValues(visited.Name(), separator);
      // A cell with nothing but blanks and separators keeps its segment undeleted.
      if (values.isEmpty())
        continue;
      for (const QString& value : values) {
        // A new key starts as a null pointer, which is filled in below. Cells "A|B" and then "b|C"
        // are visited last to first: the second makes b and C, the first makes A and adds its rows
        // to b.
        TCluster*& target = byKey[ValueKey(value)];
        if (!target) {
          auto cluster = std::make_unique<TCluster>(*this);
          cluster->SetName(value);
          target = parameter->AddClusterInitial(std::move(cluster));
          made.push_back(target);
        }
        target->AddTimons(visited.Timons());
      }
      parameter->DeleteClusterInitial(i);
    }
    // Rows gathered from several segments keep the time order of the earlier pass.
    if (IsTimeUsed()) {
      for (TCluster* cluster : made)
        cluster->SortByTime();
    }
  }
}

void TFinance::CalcStages(const std::map<QString, TStatusInfo>& AStatusesFunnel) {
  StateChanged();
  for (TParameter* parameter : FParameters) {
    if (!parameter->IsStages())
      continue;
    for (const std::unique_ptr<TCluster>& cluster : parameter->ClustersInitial()) {
      const auto status = AStatusesFunnel.find(cluster->Name());
      // A segment whose name has no status keeps the order value it already had.
      if (status == AStatusesFunnel.end())
        continue;
      // The offsets put open stages first, then won, then lost, as long as Sort stays within 0 to
      // 999. A Sort of 20 becomes 20, 1020 or 10020.
      int32_t order = status->second.Sort;
      if (status->second.Phase == TCrmStatusPhase::Won)
        order += 1000;
      else if (status->second.Phase == TCrmStatusPhase::Lost)
        order += 10000;
      cluster->SetAlterOrder(order);
    }
    if (parameter->ClustersInitialCount() > 0)
      parameter->SetIsDontSort(true);
    parameter->SortClustersInitial(
        [](const TCluster* a, const TCluster* b) { return a->AlterOrder() < b->AlterOrder(); });
  }
}

void TFinance::NameEmptySegments() {
  for (TParameter* parameter : FParameters)
    parameter->NameEmptySegment();
}

// Makes the stages cumulative: a stage also holds the rows of the stages after it, because a row
// that got further has passed through it.
void TFinance::CalcFunnel(const std::map<QString, TStatusInfo>& AStatusesFunnel) {
  StateChanged();
  for (TParameter* parameter : FParameters) {
    if (parameter->FieldType() != TFieldType::ftFunnel)
      continue;
    const std::vector<TCluster*>& stages = parameter->Clusters();
    // Walking from the end lets each stage pick up a successor that is already complete. With own
    // rows New 5, Talks 3, Won 2, Lost 4, Won stays at 2, Talks becomes 5 and New gets all rows of
    // the table.
    for (int i = int(stages.size()) - 1; i >= 0; --i) {
      TCluster& stage = *stages[std::size_t(i)];
      if (i == 0) {
        stage.ShareTimons(All());
        stage.RecalculatePeriods();
      } else if (i < int(stages.size()) - 1) {
        const TCluster& next = *stages[std::size_t(i) + 1];
        const auto status = AStatusesFunnel.find(next.Name());
        // Lost rows are not passed back to the stage before them, so that stage keeps just its own
        // rows.
        if (status != AStatusesFunnel.end() && status->second.Phase == TCrmStatusPhase::Lost)
          continue;
        stage.AddTimons(next.Timons());
        if (IsTimeUsed())
          stage.SortByTime();
        stage.RecalculatePeriods();
      }
    }
  }
}
