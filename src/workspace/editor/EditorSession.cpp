/*
 * The constructor clones the code and the views and copies the kernel's scoring values, so edits
 * reach only the session. Commit hands the same objects to the project model and returns the ones
 * they replace. The list helpers below give the tabs free names and moves within a list.
 */
#include "EditorSession.h"

#include "ovConstants.h"
#include "ovException.h"

#include <algorithm>

namespace {

// ActiveView belongs to the list, not to a view, so the loop would not carry it over.
std::shared_ptr<TKDXViews> CloneViews(const TKDXViews& AViews) {
  auto copy = std::make_shared<TKDXViews>();
  copy->ActiveView = AViews.ActiveView;
  for (const TKDXView& view : AViews.All())
    copy->Add(KdxClone(view));
  return copy;
}

} // namespace

TEditorSession::TEditorSession(TKDXKdxFile& AFile, FormatSettings AFormat)
    : FFile(AFile), FFormat(std::move(AFormat)) {
  const std::shared_ptr<TKDXKernel>& kernel = AFile.Kernel();
  // A project without a kernel or code starts from an empty one, so the accessors can dereference
  // FCode without a test.
  FCode = kernel && kernel->Code() ? KdxClone(*kernel->Code()) : std::make_shared<TKDXCode>();
  FViews = AFile.Views() ? CloneViews(*AFile.Views()) : std::make_shared<TKDXViews>();
  if (kernel) {
    ScoringBaseProbability = kernel->ScoringBaseProbability;
    ScoringBaseSum = kernel->ScoringBaseSum;
    ScoringRatio = kernel->ScoringRatio;
    if (kernel->Rating())
      FRatingType = kernel->Rating()->RatingType;
  }
}

std::shared_ptr<TKDXView> TEditorSession::WorkingView() const {
  return FViews->ElementsByName(WorkingViewName());
}

TEditorReplaced TEditorSession::Commit() {
  // After a commit the model and the session share their elements; a second one would return the
  // live elements as the replaced ones.
  if (FCommitted)
    throw Exception(QStringLiteral("The editor's changes were already committed."));
  FCommitted = true;
  if (!FFile.Kernel())
    FFile.SetKernel(std::make_shared<TKDXKernel>());
  TKDXKernel& kernel = *FFile.Kernel();
  // Taken before the setters run, so the old elements stay alive for the caller.
  TEditorReplaced replaced{kernel.Code(), FFile.Views()};
  kernel.SetCode(FCode);
  kernel.ScoringBaseProbability = ScoringBaseProbability;
  kernel.ScoringBaseSum = ScoringBaseSum;
  kernel.ScoringRatio = ScoringRatio;
  FFile.SetViews(FViews);
  return replaced;
}

const QString& WorkingViewName() {
  return GlobalStringsEnglish.Automatic;
}

QString FreeName(const TxmlList& AList, const QString& AName) {
  QString freeName;
  AList.IsUniueName(AName, freeName);
  return freeName;
}

// ASelf is told apart by address, not by name. With "View" and "View2" held by other items, "View"
// becomes "View3".
QString FreeNameBeside(const TxmlList& AList, const TxmlBase& ASelf, const QString& AName) {
  const auto taken = [&](const QString& name) {
    return std::ranges::any_of(AList, [&](const std::shared_ptr<TxmlBase>& item) {
      const auto* named = dynamic_cast<const TxmlBaseNamed*>(item.get());
      return item.get() != &ASelf && named && named->Name == name;
    });
  };
  if (!taken(AName))
    return AName;
  for (int suffix = 2;; ++suffix)
    if (const QString name = AName + QString::number(suffix); !taken(name))
      return name;
}

bool MoveItem(TxmlList& AList, int AFrom, int ATo) {
  const auto inside = [&](int index) { return index >= 0 && index < AList.Count(); };
  if (AFrom == ATo || !inside(AFrom) || !inside(ATo))
    return false;
  // The held pointer keeps the item alive between Delete and Insert. ATo is the place in the
  // finished list: moving 0 to 2 in A, B, C leaves B, C, then gives B, C, A.
  std::shared_ptr<TxmlBase> moved = AList.Items(AFrom);
  AList.Delete(AFrom);
  AList.Insert(ATo, std::move(moved));
  return true;
}
