/*
 * Drives the editor's filter functions on a session over a small project whose filters are All,
 * Won and Lost. One group of tests changes the list itself (adding, copying, deleting, moving,
 * inheriting), another types into the scoring and points boxes and reads back what is stored and
 * shown, and the last ones cover list colours, scoring bases and finishing. Functions take a
 * filter's index in the session's list, and bad indexes are answered by a return value. Steps
 * inside a test build on each other, so their order matters.
 */
#include "EditorFilters.h"
#include "EditorConditions.h"
#include "EditorTestSupport.h"
#include "ovNoValue.h"

#include <gtest/gtest.h>

namespace {

class EditorFiltersTest : public testing::Test {
protected:
  std::unique_ptr<TKDXKdxFile> FFile = MakeProject();
  // Built from *FFile, so it has to stay declared after it: members are initialised in declaration
  // order.
  TEditorSession FSession{*FFile, EnglishFormat()};

  QStringList Names() {
    QStringList names;
    FSession.Filters().FillStringList(names);
    return names;
  }
};

// The fallbacks are peeled off one at a time: the working view's filter at index 1, then a name
// that matches no filter, then the view at index 0 deleted, both giving the first filter, and at
// last an empty list, which gives -1.
TEST_F(EditorFiltersTest, OpensOnTheFilterOfTheWorkingViewElseTheFirst) {
  EXPECT_EQ(FilterShownAtOpen(FSession), 1);
  FSession.WorkingView()->Filter = QStringLiteral("Gone");
  EXPECT_EQ(FilterShownAtOpen(FSession), 0);
  FSession.Views().Delete(0);
  EXPECT_EQ(FilterShownAtOpen(FSession), 0);
  FSession.Filters().Clear();
  EXPECT_EQ(FilterShownAtOpen(FSession), -1);
}

// The three project filters take indexes 0 to 2, so the first added one lands at 3. A taken name
// gets a number instead of being refused: the second "New filter" is stored as "New filter2", and
// a copy answered with "Won" as "Won2". An empty optional stands for the cancelled box; it and the
// unknown index 9 return -1 and leave the list as it was.
TEST_F(EditorFiltersTest, AddAndCopyTakeTheAnswerMadeFreeAndACancelledBoxAddsNothing) {
  EXPECT_EQ(NewFilterName(FSession), QStringLiteral("New filter"));
  EXPECT_EQ(AddFilter(FSession, NewFilterName(FSession)), 3);
  EXPECT_EQ(NewFilterName(FSession), QStringLiteral("New filter2"));
  EXPECT_EQ(AddFilter(FSession, QStringLiteral("New filter")), 4);
  EXPECT_EQ(CopyFilterName(FSession, 1), QStringLiteral("Won - copy"));
  EXPECT_EQ(CopyFilter(FSession, 1, QStringLiteral("Won")), 5);
  EXPECT_EQ(AddFilter(FSession, std::nullopt), -1);
  EXPECT_EQ(CopyFilter(FSession, 1, std::nullopt), -1);
  EXPECT_EQ(CopyFilter(FSession, 9, QStringLiteral("x")), -1);
  EXPECT_EQ(Names(), (QStringList{"All", "Won", "Lost", "New filter", "New filter2", "Won2"}));
  // The copy is deep: editing it leaves the original alone.
  FSession.Filters().Elements(5)->Parameters()->Elements(0)->Segments()->Clear();
  EXPECT_EQ(FSession.Filters().Elements(1)->Parameters()->Elements(0)->Segments()->Count(), 1);
}

// Index 1 is refused as Referenced, while the first filter and the indexes 3 and -1 outside the
// list are NotAllowed. The names are compared before the one allowed deletion to show that a
// refusal removes nothing.
TEST_F(EditorFiltersTest, DeleteSparesTheFirstAndFiltersRatiosCountIn) {
  EXPECT_EQ(DeleteFilter(FSession, 0), TFilterDelete::NotAllowed);
  EXPECT_EQ(DeleteFilter(FSession, 1), TFilterDelete::Referenced);
  EXPECT_EQ(DeleteFilter(FSession, 3), TFilterDelete::NotAllowed);
  EXPECT_EQ(DeleteFilter(FSession, -1), TFilterDelete::NotAllowed);
  EXPECT_EQ(Names(), (QStringList{"All", "Won", "Lost"}));
  EXPECT_EQ(DeleteFilter(FSession, 2), TFilterDelete::Deleted);
  EXPECT_EQ(Names(), (QStringList{"All", "Won"}));
}

TEST_F(EditorFiltersTest, MovesKeepTheFirstFilterFirst) {
  AddFilter(FSession, QStringLiteral("Fourth"));
  // The moves are wrapped in functions so that they run in the loop, not while the table is built.
  // With four filters the valid indexes are 0 to 3, so a target of 4 is already past the end. All
  // of these must be refused, and the order checked after the loop proves that none changed the
  // list.
  const struct {
    const char* What;
    std::function<bool()> Move;
    bool Moved;
  } cases[] = {
      {"up from 1", [&] { return MoveFilterUp(FSession, 1); }, false},
      {"down from 0", [&] { return MoveFilterDown(FSession, 0); }, false},
      {"down from the last", [&] { return MoveFilterDown(FSession, 3); }, false},
      {"drag onto the first", [&] { return MoveFilter(FSession, 2, 0); }, false},
      {"drag the first", [&] { return MoveFilter(FSession, 0, 2); }, false},
      {"drag past the end", [&] { return MoveFilter(FSession, 1, 4); }, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Move(), c.Moved) << c.What;
  EXPECT_EQ(Names(), (QStringList{"All", "Won", "Lost", "Fourth"}));
  EXPECT_TRUE(MoveFilterUp(FSession, 2));
  EXPECT_EQ(Names(), (QStringList{"All", "Lost", "Won", "Fourth"}));
  EXPECT_TRUE(MoveFilterDown(FSession, 1));
  // A drag takes the filter out and inserts it, it does not swap. The step before restored All,
  // Won, Lost, Fourth; moving 3 to 1 pushes Won and Lost down by one, where a swap would have left
  // Lost before Won.
  EXPECT_TRUE(MoveFilter(FSession, 3, 1));
  EXPECT_EQ(Names(), (QStringList{"All", "Fourth", "Won", "Lost"}));
}

// Entry 0 is the empty choice and entry n stands for filter n-1, so filter 2 can inherit from All
// or Won but not from itself or a later one. Entry 3 is therefore out of range for it, as is
// filter 5 for the list. Choosing entry 0 removes the inheritance again.
TEST_F(EditorFiltersTest, InheritOffersTheFiltersBeforeAndClearEmptiesTheConditions) {
  EXPECT_EQ(InheritEntries(FSession, 0), QStringList{QString()});
  EXPECT_EQ(InheritEntries(FSession, 2), (QStringList{"", "All", "Won"}));
  EXPECT_TRUE(ChooseInheritsFilter(FSession, 2, 2));
  EXPECT_EQ(FSession.Filters().Elements(2)->InheritsFilter, QStringLiteral("Won"));
  EXPECT_FALSE(ChooseInheritsFilter(FSession, 2, 3));
  EXPECT_FALSE(ChooseInheritsFilter(FSession, 5, 0));
  EXPECT_TRUE(ChooseInheritsFilter(FSession, 2, 0));
  EXPECT_EQ(FSession.Filters().Elements(2)->InheritsFilter, QString());
  ClearFilter(FSession, 1);
  EXPECT_TRUE(FSession.Filters().Elements(1)->Parameters()->IsEmpty());
}

TEST_F(EditorFiltersTest, ScoringBoxesStoreNumbersTheMarkerForEmptyAndKeepOtherwise) {
  for (const FormatSettings& format : {EnglishFormat(), RussianFormat()}) {
    TKDXFilter filter;
    const struct {
      TScoringBox Box;
      // A pointer to member lets one loop check that each box writes its own field. The names
      // differ in places: the Priority box belongs to ProbabilityWeight and SumPriority to
      // SumWeight.
      double TKDXScoring::*Field;
    } boxes[] = {{TScoringBox::Probability, &TKDXScoring::Probability},
                 {TScoringBox::Priority, &TKDXScoring::ProbabilityWeight},
                 {TScoringBox::Sum, &TKDXScoring::Sum},
                 {TScoringBox::SumPriority, &TKDXScoring::SumWeight}};
    for (const auto& box : boxes) {
      // A reference to the field itself, so the checks below see each later edit. Refused texts
      // must leave 12.5 in place; 1e400 is among them because it is too large for a double.
      double& stored = (*filter.Scoring()).*box.Field;
      EXPECT_TRUE(SetScoringBox(filter, box.Box, u"12,5", format));
      EXPECT_EQ(stored, 12.5);
      EXPECT_FALSE(SetScoringBox(filter, box.Box, u"nan", format));
      EXPECT_FALSE(SetScoringBox(filter, box.Box, u"1e400", format));
      EXPECT_FALSE(SetScoringBox(filter, box.Box, u"abc", format));
      EXPECT_EQ(stored, 12.5);
      EXPECT_TRUE(SetScoringBox(filter, box.Box, u"12.5", format));
      EXPECT_EQ(stored, 12.5);
      EXPECT_TRUE(SetScoringBox(filter, box.Box, u"", format));
      EXPECT_EQ(stored, NoValueFloat);
    }
    const TScoringBoxes shown = ScoringBoxes(filter, format);
    EXPECT_EQ(shown.Probability, QString());
    EXPECT_EQ(shown.Priority, QString());
    EXPECT_EQ(shown.Sum, QString());
    EXPECT_EQ(shown.SumPriority, QString());
  }
}

// Zero is shown differently by box: a probability of 0 gives an empty text, a priority of 0 gives
// "0". A sum priority of -1 is also shown empty, while negative points keep their sign.
TEST_F(EditorFiltersTest, ScoringBoxesShowTheStoredValuesInTheUsersFormat) {
  TKDXFilter filter;
  TKDXScoring& scoring = *filter.Scoring();
  scoring.Probability = 0;
  scoring.ProbabilityWeight = 0;
  scoring.Sum = 1.5;
  scoring.SumWeight = -1;
  scoring.Points = -3;
  scoring.Aim = TAim::AntiAim;
  const TScoringBoxes shown = ScoringBoxes(filter, RussianFormat());
  EXPECT_EQ(shown.Probability, QString());
  EXPECT_EQ(shown.Priority, QStringLiteral("0"));
  EXPECT_EQ(shown.Sum, QStringLiteral("1,5"));
  EXPECT_EQ(shown.SumPriority, QString());
  EXPECT_EQ(shown.Points, QStringLiteral("-3"));
  EXPECT_EQ(shown.Aim, TAim::AntiAim);
}

// Choosing an aim overwrites the probability: None gives 0 and AntiAim gives 100. Emptying the
// points box stores 0, unlike the scoring boxes, which store the marker. Points refuse fractions
// and numbers beyond 32 bits and then keep the 5 entered before.
TEST_F(EditorFiltersTest, AimSetsTheProbabilityAndPointsTakeWholeNumbersInRange) {
  TKDXFilter filter;
  SetAim(filter, TAim::None);
  EXPECT_EQ(filter.Scoring()->Probability, 0);
  SetAim(filter, TAim::AntiAim);
  EXPECT_EQ(filter.Scoring()->Aim, TAim::AntiAim);
  EXPECT_EQ(filter.Scoring()->Probability, 100);

  EXPECT_TRUE(SetPoints(filter, u"5"));
  // The filter has no name, so just the prefix is left: sign, number and a space.
  EXPECT_EQ(FilterItemText(filter, TRatingType::QUALITY), QStringLiteral("+5 "));
  EXPECT_FALSE(SetPoints(filter, u"99999999999"));
  EXPECT_FALSE(SetPoints(filter, u"1.5"));
  EXPECT_EQ(filter.Scoring()->Points, 5);
  EXPECT_TRUE(SetPoints(filter, u""));
  EXPECT_EQ(filter.Scoring()->Points, 0);
}

// The points prefix needs both a quality rating and points other than NoValue; otherwise the bare
// name is shown.
TEST_F(EditorFiltersTest, ListItemsShowPointsOnlyForQualityRatings) {
  TKDXFilter& won = *FSession.Filters().Elements(1);
  won.Scoring()->Points = -2;
  EXPECT_EQ(FilterItemText(won, TRatingType::QUALITY), QStringLiteral("-2 Won"));
  EXPECT_EQ(FilterItemText(won, TRatingType::SCORING), QStringLiteral("Won"));
  won.Scoring()->Points = NoValue;
  EXPECT_EQ(FilterItemText(won, TRatingType::QUALITY), QStringLiteral("Won"));
}

TEST_F(EditorFiltersTest, ListItemColoursFollowTheRating) {
  TKDXFilter filter;
  TKDXScoring& scoring = *filter.Scoring();
  EXPECT_FALSE(FilterItemLook(filter, TRatingType::None, 10, false));
  // A quality rating gives no look to a filter fresh from its constructor; the look appears once
  // points are set below.
  EXPECT_FALSE(FilterItemLook(filter, TRatingType::QUALITY, 10, false));
  scoring.Points = 3;
  EXPECT_EQ(FilterItemLook(filter, TRatingType::QUALITY, 10, true)->Background, 0xFF936639u);
  EXPECT_EQ(FilterItemLook(filter, TRatingType::QUALITY, 10, false)->Text, 0xFF7FFF00u);
  // Each row is judged against the base probability of 10 passed below. Without an aim, 5 is under
  // the base and 15 over it, and each gets its own colour, while exactly 10 gets the same text
  // colour as an aim with probability 0.
  const struct {
    double Probability;
    TAim Aim;
    uint32_t Text;
  } scorings[] = {{0, TAim::Aim, 0xFFFFFFFFu},
                  {50, TAim::Aim, 0xFF00FFFFu},
                  {5, TAim::None, 0xFFFFB6C1u},
                  {15, TAim::None, 0xFF7FFF00u},
                  {10, TAim::None, 0xFFFFFFFFu}};
  for (const auto& c : scorings) {
    scoring.Probability = c.Probability;
    scoring.Aim = c.Aim;
    const auto look = FilterItemLook(filter, TRatingType::SCORING, 10, false);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->Background, 0xFF404040u);
    EXPECT_EQ(look->Text, c.Text) << c.Probability;
  }
}

TEST(EditorScoringBases, ScoringProjectsGetBasesForTheMarkerOnly) {
  for (const TRatingType rating : {TRatingType::SCORING, TRatingType::QUALITY}) {
    TKDXKdxFile file;
    file.Kernel()->Rating()->RatingType = rating;
    file.Kernel()->ScoringBaseProbability = NoValueFloat;
    file.Kernel()->ScoringBaseSum = NoValueFloat;
    TEditorSession session(file, RussianFormat());
    PrepareScoringBases(session);
    const bool scoring = rating == TRatingType::SCORING;
    EXPECT_EQ(session.ScoringBaseProbability, scoring ? 10 : NoValueFloat);
    EXPECT_EQ(session.ScoringBaseSum, scoring ? 0 : NoValueFloat);
    // The defaults 10 and 0 go into the session alone; the project still holds the marker after
    // preparing.
    EXPECT_EQ(file.Kernel()->ScoringBaseProbability, NoValueFloat);
    EXPECT_TRUE(SetBaseScoringBox(session, TBaseScoringBox::Sum, u"2,5"));
    EXPECT_FALSE(SetBaseScoringBox(session, TBaseScoringBox::Probability, u"inf"));
    EXPECT_EQ(session.ScoringBaseSum, 2.5);
  }
}

// Finishing on a filter whose conditions were all empty leaves the working view without a filter
// name. Once the filter has a real condition, the working view takes its name. A later finish on
// filter 1 does not pull the view away from a filter that exists, but a name that matches none is
// cleared.
TEST_F(EditorFiltersTest, FinishingDropsEmptyConditionsAndKeepsTheWorkingViewOnAFilter) {
  const int filter = AddFilter(FSession, QStringLiteral("Filter"));
  // Called for its effect: it gives the filter a City condition with nothing chosen in it, which
  // finishing must then drop.
  ConditionOfRow(*FSession.Filters().Elements(filter), QStringLiteral("City"));
  FinishFilters(FSession, filter);
  EXPECT_TRUE(FSession.Filters().Elements(filter)->Parameters()->IsEmpty());
  EXPECT_EQ(FSession.WorkingView()->Filter, QString());

  // Exclude alone is enough for the condition to count as not empty.
  ConditionOfRow(*FSession.Filters().Elements(filter), QStringLiteral("City")).Exclude = true;
  FinishFilters(FSession, filter);
  EXPECT_EQ(FSession.WorkingView()->Filter, QStringLiteral("Filter"));

  FinishFilters(FSession, 1);
  EXPECT_EQ(FSession.WorkingView()->Filter, QStringLiteral("Filter"));
  FSession.WorkingView()->Filter = QStringLiteral("Gone");
  FinishFilters(FSession, -1);
  EXPECT_EQ(FSession.WorkingView()->Filter, QString());
}

// Both separators pass, whatever the user's format. A minus is stopped in the number boxes but
// allowed for points, which are whole numbers and so refuse the point.
TEST(EditorFilterBoxes, KeysLetThroughDigitsAndBothSeparators) {
  for (const QChar c : QStringLiteral("0123456789,."))
    EXPECT_TRUE(IsNumberBoxChar(c)) << QString(c).toStdString();
  for (const QChar c : QStringLiteral("-e aZ"))
    EXPECT_FALSE(IsNumberBoxChar(c)) << QString(c).toStdString();
  EXPECT_TRUE(IsPointsBoxChar(u'-'));
  EXPECT_FALSE(IsPointsBoxChar(u'.'));
}

} // namespace
