#pragma once

// What the editor works on: a deep copy of the parts of a project file model that it edits
// (filters, custom ratios, plans, the scoring settings of the kernel, views). The project
// model is not touched until Commit puts the copy in its place in one step; dropping the
// session without Commit discards every edit.

#include "FormatSettings.h"
#include "KDXKdxFile.h"

#include <memory>

// The elements a commit replaced. The engine built from them may still point into them: keep
// this until the engine is rebuilt.
struct TEditorReplaced {
  std::shared_ptr<TKDXCode> Code;
  std::shared_ptr<TKDXViews> Views;
};

class TEditorSession {
public:
  TEditorSession(TKDXKdxFile& AFile, FormatSettings AFormat);
  TEditorSession(const TEditorSession&) = delete;
  TEditorSession& operator=(const TEditorSession&) = delete;

  TKDXCode& Code() { return *FCode; }
  TKDXFilters& Filters() { return *FCode->Filters(); }
  TKDXCustomRatios& Ratios() { return *FCode->CustomRatios(); }
  TKDXPlans& Plans() { return *FCode->Plans(); }
  TKDXViews& Views() { return *FViews; }
  const FormatSettings& Format() const { return FFormat; }
  TRatingType RatingType() const { return FRatingType; }

  // The kernel's values the editor changes.
  double ScoringBaseProbability = 0;
  double ScoringBaseSum = 0;
  QString ScoringRatio;

  // The working view "Automatic", or none when the copy has no such view.
  std::shared_ptr<TKDXView> WorkingView() const;

  // Puts the edited copy into the project model (a kernel element is made when it has none).
  // Once committed, the session is spent: a second Commit raises.
  TEditorReplaced Commit();

private:
  TKDXKdxFile& FFile;
  FormatSettings FFormat;
  TRatingType FRatingType = TRatingType::None;
  std::shared_ptr<TKDXCode> FCode;
  std::shared_ptr<TKDXViews> FViews;
  bool FCommitted = false;
};

// The name of the working view, stored untranslated.
const QString& WorkingViewName();

// The name itself when no item of the list has it, else the name followed by 2, 3 ...
QString FreeName(const TxmlList& AList, const QString& AName);
// The same among the items other than ASelf: ASelf keeps its own name when given it again.
QString FreeNameBeside(const TxmlList& AList, const TxmlBase& ASelf, const QString& AName);

// Moves the item at AFrom to ATo; false when either is outside the list or they are equal.
bool MoveItem(TxmlList& AList, int AFrom, int ATo);
