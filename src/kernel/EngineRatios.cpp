// The engine's ratios: the standard ones, the user's from the project file, the plan values.

#include "KDXKdxFile.h"
#include "KernelFin.h"
#include "ovConstants.h"
#include "ovDbgReports.h"
#include "ovException.h"
#include "ovFunctions.h"
#include "ovNoValue.h"

namespace {

const QString ReadUserRatiosError = QStringLiteral("ERROR: [TFinance.ReadUserRatios] ");

// The column named so among all columns, ignoring case; none when absent.
TParameter* ColumnByName(const TFinance& AFin, const QString& AName) {
  const int index = IndexOfParameter(AFin.ParametersInitial(), AName);
  return index < 0 ? nullptr : AFin.ParametersInitial()[std::size_t(index)].get();
}

// The column named so, or a warning naming it.
TParameter* ColumnOrWarning(TFinance& AFin, const QString& AName, const QString& AWhat) {
  TParameter* column = ColumnByName(AFin, AName);
  if (!column)
    AFin.Warn(QStringLiteral("Warning: %1 '%2' is not found.").arg(AWhat, AName));
  return column;
}

// The ratio named so; none for an empty name.
std::shared_ptr<TRatio> RatioByName(const TFinance& AFin, const QString& AName) {
  // An empty name means no reference, so it must not match a ratio whose own name is empty.
  return AName.isEmpty() ? nullptr : AFin.FindRatio(AName);
}

} // namespace

// Builds 5 types by 2 divisions by 3 periods, 30 ratios in all, and does nothing once
// FRatiosHidden is filled. Both lists share the same objects, and RemoveUserRatios thins only
// FRatios.
void TFinance::CreateStandardRatios() {
  if (!FRatiosHidden.empty())
    return;
  const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile();
  const bool withoutCustomRatios = !kdxFile || kdxFile->Kernel()->Code()->CustomRatios()->IsEmpty();
  std::shared_ptr<TRatio> current;
  for (TRatioType type : {TRatioType::Count, TRatioType::Sum, TRatioType::Average, TRatioType::Max,
                          TRatioType::Min}) {
    const bool countOrSum = type == TRatioType::Count || type == TRatioType::Sum;
    for (TDivideByType division : {TDivideByType::None, TDivideByType::Allocation}) {
      for (TRatioPeriod period : {TRatioPeriod::Current, TRatioPeriod::Trend, TRatioPeriod::Base}) {
        auto ratio = std::make_shared<TRatio>(this);
        ratio->SetIsStandard(true);
        ratio->SetRatioType(type);
        ratio->SetRatioPeriod(period);
        ratio->SetDividedBy(division);
        ratio->SetName(ratio->GetDescriptionAuto(false));

        const bool allocation = division == TDivideByType::Allocation;
        // Undivided ratios only: current count and sum, the trend of the sum, and the trend of the
        // count when no money is used.
        if (!allocation &&
            ((period == TRatioPeriod::Current && countOrSum) ||
             (period == TRatioPeriod::Trend && type == TRatioType::Sum) ||
             (period == TRatioPeriod::Trend && type == TRatioType::Count && !IsMoneyUsed())))
          ratio->Controls.Include(TRatioControl::rcFullPivot);
        if (withoutCustomRatios) {
          ratio->Controls.Include(TRatioControl::rcInfo);
          // Of the undivided ratios this takes all five current ones and the trends of count, sum
          // and average. Of those divided by allocation it takes only count and sum, current and
          // trend. Base ratios get no hint.
          const bool hinted =
              (period == TRatioPeriod::Current ||
               (period == TRatioPeriod::Trend && (countOrSum || type == TRatioType::Average))) &&
              !(allocation && !countOrSum);
          if (hinted)
            ratio->Controls.Include(TRatioControl::rcFullPivotHint);
          if (hinted && period == TRatioPeriod::Current)
            ratio->Controls.Include(TRatioControl::rcFastPivot);
        }

        // Relies on the order of the period loop: Current comes just before Trend, so the trend is
        // linked to the ratio of the same type and division. Base ratios are not linked.
        if (period == TRatioPeriod::Current)
          current = ratio;
        else if (period == TRatioPeriod::Trend)
          current->SetChangeRatio(ratio);

        // The role fields are plain pointers and own nothing. The entry in FRatiosHidden keeps the
        // ratio alive for them.
        TRatio* role = ratio.get();
        if (division == TDivideByType::None) {
          if (type == TRatioType::Count && period == TRatioPeriod::Current)
            FRatioCount = role;
          else if (type == TRatioType::Count && period == TRatioPeriod::Trend)
            FRatioCountTrend = role;
          else if (type == TRatioType::Count && period == TRatioPeriod::Base)
            FRatioCountBase = role;
          else if (type == TRatioType::Sum && period == TRatioPeriod::Current)
            FRatioSum = role;
          else if (type == TRatioType::Sum && period == TRatioPeriod::Trend)
            FRatioSumTrend = role;
        } else if (type == TRatioType::Count && period == TRatioPeriod::Current) {
          FRatioCountShareCur = role;
        } else if (type == TRatioType::Count && period == TRatioPeriod::Base) {
          FRatioCountShareBase = role;
        } else if (type == TRatioType::Sum && period == TRatioPeriod::Current) {
          FRatioSumShareCur = role;
        } else if (type == TRatioType::Sum && period == TRatioPeriod::Base) {
          FRatioSumShareBase = role;
        }
        // The pointer is copied here and moved on the next line, so this order must stay.
        FRatiosHidden.push_back(ratio);
        FRatios.push_back(std::move(ratio));
      }
    }
  }
}

// The match is exact and case counts, unlike the column lookup by name. The first match wins, and
// since AddCustomRatio inserts at the front, a user's ratio hides a standard one of the same name.
std::shared_ptr<TRatio> TFinance::FindRatio(const QString& AName) const {
  for (const std::shared_ptr<TRatio>& ratio : FRatios) {
    if (ratio->Name() == AName)
      return ratio;
  }
  return nullptr;
}

// Looks in FRatiosHidden, not in FRatios, so ratios added by AddCustomRatio do not come up. The
// result is the undivided ratio of the current period, or null if there is none, as before
// CreateStandardRatios has run.
TRatio* TFinance::RatioByType(TRatioType ARatioType) const {
  for (const std::shared_ptr<TRatio>& ratio : FRatiosHidden) {
    if (!ratio->IsUserRatio() && ratio->RatioPeriod() == TRatioPeriod::Current &&
        ratio->RatioType() == ARatioType && ratio->DividedBy() == TDivideByType::None)
      return ratio.get();
  }
  return nullptr;
}

// Also drops the trend ratios that AddChangeRatios derived from the user's; left behind, they
// would pile up with each reading.
void TFinance::RemoveUserRatios() {
  std::erase_if(FRatios, [](const std::shared_ptr<TRatio>& ratio) {
    return ratio->IsUserRatio() || ratio->AutoFromUserRatio();
  });
}

void TFinance::LinkSubProjectRatio(TRatio& ARatio, const TKDXRatio& AElement) {
  for (TFinance* fin : Finances()) {
    if (fin->ProjectName() != AElement.SubProject)
      continue;
    // An engine with the right project name but without the ratio does not end the search; a later
    // engine of the same name may still have it.
    if (const std::shared_ptr<TRatio> source = fin->FindRatio(AElement.SubProjectRatio)) {
      ARatio.SetSubFinRatio(source);
      LinkSubFin(*fin);
      break;
    }
  }
  // Done whether or not a ratio was linked, so the file lists the subproject even when no engine
  // for it was found. Several ratios of one subproject add it once.
  if (const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile()) {
    TKDXSubProjects& subProjects = *kdxFile->Project()->SubProjects();
    if (!subProjects.GetByName(AElement.SubProject)) {
      auto subProject = std::make_shared<TKDXSubProject>();
      subProject->Name = AElement.SubProject;
      subProjects.Add(std::move(subProject));
    }
  }
}

// Stretches the engine's date range to cover the column and never narrows it. The all-dates
// parameter is passed over, and any other column without dates throws.
void TFinance::WidenDatesBy(const TParameter& ADateColumn) {
  if (dynamic_cast<const TParameterAllDates*>(&ADateColumn))
    return;
  if (!ADateColumn.HasDateTimes())
    throw Exception(
        QStringLiteral("Error: date parameter '%1' holds no dates").arg(ADateColumn.Name()));
  for (TDateTime date : ADateColumn.DateTimes()) {
    // Zero stands for no date, in a cell as in the bounds; counted as a date it would drag the
    // minimum down.
    if (date == 0)
      continue;
    // For a range of 45000 to 45100, a date of 44990 moves only the lower bound. While both bounds
    // are 0, the first date sets both, hence two separate tests.
    if (FDateTimeMin == 0 || FDateTimeMin > date)
      SetDateTimeMin(date);
    if (FDateTimeMax == 0 || FDateTimeMax < date)
      SetDateTimeMax(date);
  }
}

// Turns an element of the project file into a ratio at the front of FRatios. Names that are not
// found mostly cost a warning, but a date column without dates throws, and then the ratio is not
// listed.
std::shared_ptr<TRatio> TFinance::AddCustomRatio(const std::shared_ptr<TKDXRatio>& AElement) {
  const TKDXRatio& element = *AElement;
  FHasUserRatios = true;
  auto ratio = std::make_shared<TRatio>(this);
  ratio->SetKDX(AElement);
  ratio->SetIsUserRatio(true);
  ratio->SetName(element.Name);

  if (!element.SubProject.isEmpty())
    LinkSubProjectRatio(*ratio, element);
  if (!element.DateParam.isEmpty()) {
    // This name is reserved: it is tested first, so a column called the same is not reached. An
    // unknown date column leaves the ratio without one and gives no warning.
    if (element.DateParam.compare(QStringLiteral("All dates"), Qt::CaseInsensitive) == 0)
      ratio->SetUserDateParameter(FParameterAllDates.get());
    else if (TParameter* column = ColumnByName(*this, element.DateParam))
      ratio->SetUserDateParameter(column);
  }
  if (!element.SumParam.isEmpty())
    ratio->SetUserSumParameter(
        ColumnOrWarning(*this, element.SumParam, QStringLiteral("parameter")));
  ratio->SetRatioType(element.RatioType);
  ratio->SetKanbanDefault(element.KanbanDefault);
  ratio->SetUniqueByColumn(FindParameterFromInitial(element.UniqueByColumn));
  ratio->SetTextColumn(FindParameterFromInitial(element.TextColumn));
  // Finds only ratios listed so far. ReadUserRatios builds from the last element, so of A, B and
  // C, B finds C here but not yet A; its second pass looks both names up again.
  ratio->SetRatio1(RatioByName(*this, element.Ratio1));
  ratio->SetRatio2(RatioByName(*this, element.Ratio2));
  if (!element.Plan.isEmpty())
    ratio->SetUserPlan(ColumnOrWarning(*this, element.Plan, QStringLiteral("plan parameter")));
  if (!element.SumParam2.isEmpty())
    ratio->SetUserSumParameter2(
        ColumnOrWarning(*this, element.SumParam2, QStringLiteral("second parameter")));
  if (!element.Filter.isEmpty()) {
    if (const std::shared_ptr<TFilter> filter = FindUserFilter(element.Filter))
      ratio->SetUserFilter(filter);
    else
      Warn(QStringLiteral("Warning: filter '%1' is not found.").arg(element.Filter));
  }
  if (!element.Symbol.isEmpty())
    ratio->SetUserSymbol(element.Symbol);
  // The assignment replaces the whole set, so the kanban control must be included after it.
  ratio->Controls = {TRatioControl::rcFullPivotHint, TRatioControl::rcInfo,
                     TRatioControl::rcFastPivot};
  if (element.KanbanDefault)
    ratio->Controls.Include(TRatioControl::rcFullPivot);

  // The dates the ratio reads widen the engine's range: checked before the ratio is listed.
  if (ratio->IsTimeChanged()) {
    if (TParameter* dates = ratio->UserDateParameter())
      WidenDatesBy(*dates);
    const std::shared_ptr<TFilter> filter = ratio->UserFilter();
    if (filter && filter->IsTimeUsed()) {
      for (TParameter* dates : filter->DateParams())
        WidenDatesBy(*dates);
    }
  }
  FRatios.insert(FRatios.begin(), ratio);
  return ratio;
}

// The filters are read first because AddCustomRatio looks the element's filter up by name.
// Exceptions reach the caller here, and no trend ratio is derived.
void TFinance::AddRatioFromFullPivot(const std::shared_ptr<TKDXRatio>& AKDXRatio) {
  ReadUserFilters();
  AddCustomRatio(AKDXRatio);
}

// Rebuilds the user's ratios in three steps: create them, resolve their references to each other,
// derive the trends. Without a kernel the old ones are still removed.
void TFinance::ReadUserRatios() {
  RemoveUserRatios();
  ReadPlan();
  const std::shared_ptr<TKDXKernel> kernel = KDX();
  if (!kernel)
    return;
  try {
    // AddCustomRatio registers the subprojects again, so those no longer referred to drop out.
    if (const std::shared_ptr<TKDXKdxFile> kdxFile = KdxFile())
      kdxFile->Project()->SubProjects()->Clear();
    const TKDXCustomRatios& elements = *kernel->Code()->CustomRatios();
    // Each is inserted at the front: built from the last, they end up in element order.
    for (int i = elements.Count() - 1; i >= 0; --i) {
      const std::shared_ptr<TKDXRatio> element = elements.Item(i);
      try {
        AddCustomRatio(element);
      } catch (const EAbort&) {
        // An abort ends the whole reading, while another failure costs only its own element and a
        // warning.
        throw;
      } catch (const std::exception& e) {
        Warn(ReadUserRatiosError + element->Name + QStringLiteral(": ") + ExceptionMessage(e));
      }
    }
    // References to ratios defined later in the list.
    for (const TKDXRatio& element : elements.All()) {
      if (element.Ratio1.isEmpty() && element.Ratio2.isEmpty())
        continue;
      // By now every element that could be built is listed, so a reference resolves wherever its
      // target stands.
      if (const std::shared_ptr<TRatio> ratio = FindRatio(element.Name)) {
        ratio->SetRatio1(RatioByName(*this, element.Ratio1));
        ratio->SetRatio2(RatioByName(*this, element.Ratio2));
      }
    }
    // Must follow the second pass: ratios with references get no trend, and some references are
    // known only now.
    AddChangeRatios();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    Warn(ReadUserRatiosError + ExceptionMessage(e));
  }
}

void TFinance::AddChangeRatios() {
  // Going backwards keeps the indexes still to visit valid while trends are inserted. From U1, U2,
  // S, with S a standard ratio, come first U1, U2, its trend, S, and then U1, its trend, U2, its
  // trend, S.
  for (int i = int(FRatios.size()) - 1; i >= 0; --i) {
    const std::shared_ptr<TRatio> ratio = FRatios[std::size_t(i)];
    if (!ratio->IsUserRatio() || ratio->RatioPeriod() != TRatioPeriod::Current ||
        ratio->DividedBy() != TDivideByType::None || ratio->Ratio1() || ratio->Ratio2() ||
        ratio->UserPlan())
      continue;
    const bool last = std::size_t(i) + 1 == FRatios.size();
    // A trend standing right behind the ratio is taken as its partner, so no second one is made.
    if (!last && FRatios[std::size_t(i) + 1]->RatioPeriod() == TRatioPeriod::Trend)
      continue;
    const std::shared_ptr<TRatio> change = ratio->Clone();
    // The mark lets RemoveUserRatios find the copy and keeps it out of the lists offered to other
    // projects.
    change->SetAutoFromUserRatio(true);
    ratio->SetChangeRatio(change);
    change->SetName(ratio->Name() + GlobalStrings.CommaChange);
    change->SetRatioPeriod(TRatioPeriod::Trend);
    change->Controls.Exclude(TRatioControl::rcFastPivot);
    FRatios.insert(FRatios.begin() + i + 1, change);
  }
}

// The plan object exists after this call even without a kernel; in that case its earlier values
// stay.
void TFinance::ReadPlan() {
  if (!FPlan)
    FPlan = std::make_unique<TPlan>();
  const std::shared_ptr<TKDXKernel> kernel = KDX();
  if (!kernel)
    return;
  const TKDXPlan& element = *kernel->Code()->Plan();
  FPlan->Clear();
  FPlan->SetDefaultValue(element.Value);
  FPlan->SetTotalValue(element.Total);
  // From the last row: an earlier row of the same name wins.
  for (int i = element.Count() - 1; i >= 0; --i) {
    const std::shared_ptr<TKDXRow> row = element.Item(i);
    // A row without a value is skipped, so it does not override a later one: with North empty and
    // then North 5, the plan keeps 5.
    if (!row->Name.isEmpty() && row->Value != NoValueFloat)
      FPlan->SetValue(row->Name, row->Value);
  }
}

// Appends to AList without clearing it. For other files, each other engine is asked once for its
// own ratios, and this engine's are left out.
void TFinance::FillStringsWithRatios(std::vector<TNamedRatio>& AList, bool AFromOtherFiles,
                                     bool AAddProjName) const {
  if (AFromOtherFiles) {
    for (const TFinance* fin : Finances()) {
      if (fin != this)
        fin->FillStringsWithRatios(AList, false, true);
    }
    return;
  }
  for (const std::shared_ptr<TRatio>& ratio : FRatios) {
    if (!AAddProjName)
      AList.push_back({ratio->Name(), ratio});
    else if (ratio->IsUserRatio() && !ratio->AutoFromUserRatio())
      AList.push_back({FProjectName + QStringLiteral(": ") + ratio->Name(), ratio});
  }
}
