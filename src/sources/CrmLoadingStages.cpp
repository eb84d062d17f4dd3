/*
 * Runs load steps in dependency order. Planning stores a callback with the names it requires; the
 * run then sweeps the steps repeatedly, starting those whose requirements are done, until a sweep
 * starts none. A separate registry maps table names to callbacks.
 */
#include "CrmLoadingStages.h"

#include "ovDbgReports.h"

TLoadingHandler& TLoadingHandlers::Handler(const QString& AHandlerName) {
  std::unique_ptr<TLoadingHandler>& handler = FItems[AHandlerName];
  if (!handler)
    handler = std::make_unique<TLoadingHandler>();
  return *handler;
}

// Looks up without creating an entry, so an unknown requirement reads as Absent and blocks its
// dependants.
TLoadingHandlerStage TLoadingHandlers::GetStage(const QString& AHandlerName) const {
  const auto found = FItems.find(AHandlerName);
  return found == FItems.end() ? TLoadingHandlerStage::Absent : found->second->Stage();
}

void TLoadingHandlers::SetStage(const QString& AHandlerName, TLoadingHandlerStage AValue) {
  Handler(AHandlerName).SetStage(AValue);
}

// Planning a name again replaces its callback and bundle but merges the requirements. A step that
// has reached Started keeps its stage.
void TLoadingHandlers::Plan(const QString& AHandlerName, TLoadingHandlerProc AProc,
                            const QStringList& ARequirments, const TovEntityBundle& AEntityBundle) {
  TLoadingHandler& handler = Handler(AHandlerName);
  handler.SetProc(std::move(AProc));
  handler.SetEntityBundle(AEntityBundle);
  for (const QString& requirement : ARequirments)
    if (!handler.Requirments().contains(requirement))
      handler.Requirments() << requirement;
  if (handler.Stage() < TLoadingHandlerStage::Started)
    handler.SetStage(TLoadingHandlerStage::Planned);
}

bool TLoadingHandlers::CheckRequirmentsDone(const QStringList& ARequirments) const {
  for (const QString& requirement : ARequirments)
    if (GetStage(requirement) != TLoadingHandlerStage::Done)
      return false;
  return true;
}

// If A needs B, the first sweep halts A and runs B, the second runs A, and the third finds nothing
// to start and ends the loop.
void TLoadingHandlers::InvokePlanned() {
  QStringList halted;
  bool progress = true;
  while (progress) {
    progress = false;
    // Only the last sweep's list counts, since earlier halts may have been resolved.
    halted.clear();
    for (const auto& [name, handler] : FItems) {
      if (handler->Stage() >= TLoadingHandlerStage::Done)
        continue;
      if (handler->Stage() == TLoadingHandlerStage::Planned &&
          CheckRequirmentsDone(handler->Requirments())) {
        handler->SetStage(TLoadingHandlerStage::Started);
        try {
          if (handler->Proc())
            handler->Proc()(handler->EntityBundle());
        } catch (...) {
          // The stage is recorded before the exception leaves, which also abandons the remaining
          // steps.
          handler->SetStage(TLoadingHandlerStage::Failed);
          throw;
        }
        handler->SetStage(TLoadingHandlerStage::Done);
        progress = true;
      } else {
        halted << name;
      }
    }
  }
  if (!halted.isEmpty())
    throw Exception(
        QStringLiteral("TLoadingHandlers.InvokePlanned No requirments handler or circular. "
                       "Halted: ") +
        halted.join(u','));
  if (TOvLog* log = TOvLog::Instance())
    log->Trace(QStringLiteral("TLoadingHandlers.InvokePlanned success"));
}

void TTableRegService::AddOrSetValue(const QString& ATableName, TTableProc AProc) {
  FProcs[ATableName] = std::move(AProc);
}

QStringList TTableRegService::TableNames() const {
  QStringList names;
  for (const auto& [name, proc] : FProcs)
    names << name;
  return names;
}

// The pointer refers into the map, so it must not be used after Clear.
const TTableRegService::TTableProc* TTableRegService::Find(const QString& ATableName) const {
  const auto found = FProcs.find(ATableName);
  return found == FProcs.end() ? nullptr : &found->second;
}

void TTableRegService::Clear() {
  FHandlers.Clear();
  FProcs.clear();
}
