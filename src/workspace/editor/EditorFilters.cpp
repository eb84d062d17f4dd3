/*
 * Edits the session's filter list and the scoring of single filters in place; callers pass
 * positions and typed texts and get back positions, flags or display texts. Views, ratios and
 * inheriting filters refer to a filter by its name, so added filters get a free name and a
 * deletion first looks for ratios that use it. The first filter is fixed: deleting and moving
 * refuse position 0. FilterShownAtOpen and PrepareScoringBases serve the opening of the editor,
 * FinishFilters its closing.
 */
#include "EditorFilters.h"

#include "EditorNumbers.h"
#include "ovConstants.h"
#include "ovNoValue.h"

namespace {

// Points count as absent both at 0, which an emptied box stores, and at the no-value marker. The
// list text, the list colours and the points box share this test, so they agree on which filters
// have points.
bool HasPoints(const TKDXFilter& AFilter) {
  const int32_t points = AFilter.Scoring()->Points;
  return points != 0 && points != NoValue;
}

bool IsIndex(TEditorSession& ASession, int AIndex) {
  return AIndex >= 0 && AIndex < ASession.Filters().Count();
}

// The free name is found before the filter joins the list; afterwards the filter's own name would
// count as taken. The result is the last position, where the new filter now stands.
int AppendFilter(TEditorSession& ASession, std::shared_ptr<TKDXFilter> AFilter,
                 const QString& AName) {
  TKDXFilters& filters = ASession.Filters();
  AFilter->Name = FreeName(filters, AName);
  filters.Add(std::move(AFilter));
  return filters.Count() - 1;
}

// Zero and negative values show as an empty box, and the no-value marker does too, as
// NumberCellText blanks it.
QString PositiveText(double AValue, const FormatSettings& AFormat) {
  return AValue > 0 ? NumberCellText(AValue, AFormat) : QString();
}

} // namespace

QString FilterItemText(const TKDXFilter& AFilter, TRatingType ARating) {
  if (ARating != TRatingType::QUALITY || !HasPoints(AFilter))
    return AFilter.Name;
  const int32_t points = AFilter.Scoring()->Points;
  // Only a positive number needs its sign added: 5 gives "+5 Name", while -2 brings its own minus.
  return (points > 0 ? QStringLiteral("+") : QString()) + QString::number(points) + u' ' +
         AFilter.Name;
}

std::optional<TFilterItemLook> FilterItemLook(const TKDXFilter& AFilter, TRatingType ARating,
                                              double ABaseProbability, bool ASelected) {
  const uint32_t background = ASelected ? 0xFF936639u : 0xFF404040u;
  const TKDXScoring& scoring = *AFilter.Scoring();
  // QUALITY filters without points fall through to the next test and get the standard look, even
  // when selected; SCORING filters always get a look.
  if (ARating == TRatingType::QUALITY && HasPoints(AFilter))
    return TFilterItemLook{background, scoring.Points > 0 ? 0xFF7FFF00u : 0xFFFFB6C1u};
  if (ARating != TRatingType::SCORING)
    return std::nullopt;
  uint32_t text = 0xFFFFFFFFu; // also at the base probability
  // A probability of 0 keeps the plain text colour, whatever the aim. Otherwise an aim outranks
  // the comparison with the base: at a base of 10, a filter with 25 and no aim takes the "above"
  // colour, one with 5 the "below" colour.
  if (scoring.Probability != 0) {
    if (scoring.Aim != TAim::None)
      text = 0xFF00FFFFu;
    else if (scoring.Probability < ABaseProbability)
      text = 0xFFFFB6C1u;
    else if (scoring.Probability > ABaseProbability)
      text = 0xFF7FFF00u;
  }
  return TFilterItemLook{background, text};
}

int FilterShownAtOpen(TEditorSession& ASession) {
  TKDXFilters& filters = ASession.Filters();
  if (filters.IsEmpty())
    return -1;
  const std::shared_ptr<TKDXView> view = ASession.WorkingView();
  const int index = view ? filters.IndexOf(filters.GetByName(view->Filter)) : -1;
  // A view that is missing or names no known filter leaves -1 here, which becomes 0, the first
  // filter. The empty list has already returned, so 0 is a valid position.
  return std::max(index, 0);
}

void PrepareScoringBases(TEditorSession& ASession) {
  if (ASession.RatingType() != TRatingType::SCORING)
    return;
  // Only the marker is replaced; a base of 0 that was stored on purpose stays 0.
  if (ASession.ScoringBaseProbability == NoValueFloat)
    ASession.ScoringBaseProbability = 10;
  if (ASession.ScoringBaseSum == NoValueFloat)
    ASession.ScoringBaseSum = 0;
}

QString NewFilterName(TEditorSession& ASession) {
  return FreeName(ASession.Filters(), GlobalStrings.NewFilter);
}

QString CopyFilterName(TEditorSession& ASession, int AIndex) {
  if (!IsIndex(ASession, AIndex))
    return {};
  return FreeName(ASession.Filters(),
                  ASession.Filters().Elements(AIndex)->Name + QStringLiteral(" - copy"));
}

int AddFilter(TEditorSession& ASession, const std::optional<QString>& AAnswer) {
  if (!AAnswer)
    return -1;
  // The answer goes through FreeName again in AppendFilter, since the user may have typed a name
  // that is already in use.
  return AppendFilter(ASession, std::make_shared<TKDXFilter>(), *AAnswer);
}

int CopyFilter(TEditorSession& ASession, int AIndex, const std::optional<QString>& AAnswer) {
  if (!AAnswer || !IsIndex(ASession, AIndex))
    return -1;
  return AppendFilter(ASession, KdxClone(*ASession.Filters().Elements(AIndex)), *AAnswer);
}

TFilterDelete DeleteFilter(TEditorSession& ASession, int AIndex) {
  // Position 0 is refused along with positions outside the list, so the first filter cannot be
  // deleted here.
  if (AIndex < 1 || !IsIndex(ASession, AIndex))
    return TFilterDelete::NotAllowed;
  if (ASession.Ratios().HasReferenceToFilter(ASession.Filters().Elements(AIndex)->Name))
    return TFilterDelete::Referenced;
  ASession.Filters().Delete(AIndex);
  return TFilterDelete::Deleted;
}

bool MoveFilter(TEditorSession& ASession, int AFrom, int ATo) {
  // Both ends must be 1 or more, so nothing leaves or takes the first place. The upper end is left
  // to MoveItem, whose result tells whether the move happened.
  return AFrom >= 1 && ATo >= 1 && MoveItem(ASession.Filters(), AFrom, ATo);
}

bool MoveFilterUp(TEditorSession& ASession, int AIndex) {
  return AIndex >= 2 && MoveFilter(ASession, AIndex, AIndex - 1);
}

bool MoveFilterDown(TEditorSession& ASession, int AIndex) {
  return MoveFilter(ASession, AIndex, AIndex + 1);
}

// Only the conditions go; the name, the scoring and the inherited filter stay.
void ClearFilter(TEditorSession& ASession, int AIndex) {
  if (IsIndex(ASession, AIndex))
    ASession.Filters().Elements(AIndex)->Parameters()->Clear();
}

QStringList InheritEntries(TEditorSession& ASession, int AIndex) {
  QStringList entries{QString()};
  // Listing stops before the filter itself, so this box offers neither the filter nor a later one,
  // and a choice made here cannot close a circle at that moment. Entry k stands for filter k - 1:
  // the filter at 2 gets the blank entry and filters 0 and 1.
  for (int i = 0; i < AIndex && i < ASession.Filters().Count(); ++i)
    entries << ASession.Filters().Elements(i)->Name;
  return entries;
}

bool ChooseInheritsFilter(TEditorSession& ASession, int AIndex, int AEntry) {
  const QStringList entries = InheritEntries(ASession, AIndex);
  if (!IsIndex(ASession, AIndex) || AEntry < 0 || AEntry >= entries.size())
    return false;
  ASession.Filters().Elements(AIndex)->InheritsFilter = entries[AEntry];
  return true;
}

TScoringBoxes ScoringBoxes(const TKDXFilter& AFilter, const FormatSettings& AFormat) {
  const TKDXScoring& scoring = *AFilter.Scoring();
  TScoringBoxes boxes;
  boxes.Probability = PositiveText(scoring.Probability, AFormat);
  // Priority shows a stored 0 as a number, unlike the probability, sum and sum priority, which are
  // blank at 0.
  boxes.Priority = NumberCellText(scoring.ProbabilityWeight, AFormat);
  boxes.Sum = PositiveText(scoring.Sum, AFormat);
  boxes.SumPriority = PositiveText(scoring.SumWeight, AFormat);
  boxes.Aim = scoring.Aim;
  boxes.Points = HasPoints(AFilter) ? QString::number(scoring.Points) : QString();
  return boxes;
}

bool SetScoringBox(TKDXFilter& AFilter, TScoringBox ABox, QStringView AText,
                   const FormatSettings& AFormat) {
  // The text is read before anything is touched, so a refused text leaves the old value in place.
  const std::optional<double> value = ReadNumberOrNoValue(AText, AFormat);
  if (!value)
    return false;
  TKDXScoring& scoring = *AFilter.Scoring();
  switch (ABox) {
  case TScoringBox::Probability:
    scoring.Probability = *value;
    break;
  case TScoringBox::Priority:
    scoring.ProbabilityWeight = *value;
    break;
  case TScoringBox::Sum:
    scoring.Sum = *value;
    break;
  case TScoringBox::SumPriority:
    scoring.SumWeight = *value;
    break;
  }
  return true;
}

void SetAim(TKDXFilter& AFilter, TAim AAim) {
  AFilter.Scoring()->Aim = AAim;
  // Choosing no aim leaves the probability as it is: a filter that had 30 before the aim keeps 100
  // after the aim is removed.
  if (AAim != TAim::None)
    AFilter.Scoring()->Probability = 100;
}

bool SetPoints(TKDXFilter& AFilter, QStringView AText) {
  const std::optional<int32_t> points = ReadTypedInteger(AText);
  if (!points)
    return false;
  AFilter.Scoring()->Points = *points;
  return true;
}

// An emptied box stores the no-value marker; for SCORING ratings PrepareScoringBases turns it into
// 10 or 0 at the next opening.
bool SetBaseScoringBox(TEditorSession& ASession, TBaseScoringBox ABox, QStringView AText) {
  const std::optional<double> value = ReadNumberOrNoValue(AText, ASession.Format());
  if (!value)
    return false;
  (ABox == TBaseScoringBox::Probability ? ASession.ScoringBaseProbability
                                        : ASession.ScoringBaseSum) = *value;
  return true;
}

void FinishFilters(TEditorSession& ASession, int AShownIndex) {
  const std::shared_ptr<TKDXView> view = ASession.WorkingView();
  if (IsIndex(ASession, AShownIndex)) {
    TKDXFilter& shown = *ASession.Filters().Elements(AShownIndex);
    // Empty conditions must go before the IsEmpty test below, otherwise a filter holding nothing
    // but empty conditions would still be set in the view.
    shown.DeleteEmptyParameters();
    if (view && shown.Name == GlobalStrings.Filter)
      view->Filter = shown.Parameters()->IsEmpty() ? QString() : shown.Name;
  }
  // Runs even when no filter is shown, and after the assignment above, so the view does not keep
  // the name of a filter that was deleted or renamed.
  if (view && !ASession.Filters().GetByName(view->Filter))
    view->Filter.clear();
}

// There is no minus here, so a negative number cannot be typed. Both separators pass, as
// ReadTypedNumber accepts either.
bool IsNumberBoxChar(QChar AChar) {
  return (AChar >= u'0' && AChar <= u'9') || AChar == u',' || AChar == u'.';
}

// Characters are judged singly, so "5-" can be typed; SetPoints then refuses it as a whole.
bool IsPointsBoxChar(QChar AChar) {
  return (AChar >= u'0' && AChar <= u'9') || AChar == u'-';
}
