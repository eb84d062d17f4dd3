#pragma once

// The stage book of CRM loading: one handler per name (for tables the table name) with its
// stage, and handlers planned to run once the handlers they require are done.

#include "CrmTypes.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

// Ordered: stages are compared.
OV_ENUM(TLoadingHandlerStage, uint8_t, Absent, StructureCreated, Planned, Started, Done, Failed,
        TableRegServiceNoProc)

using TLoadingHandlerProc = std::function<void(const TovEntityBundle& AEntityBundle)>;

class TLoadingHandler {
public:
  const TLoadingHandlerProc& Proc() const { return FProc; }
  void SetProc(TLoadingHandlerProc AProc) { FProc = std::move(AProc); }
  const TovEntityBundle& EntityBundle() const { return FEntityBundle; }
  void SetEntityBundle(const TovEntityBundle& ABundle) { FEntityBundle = ABundle; }
  // The names of the handlers that must be done before this one runs.
  const QStringList& Requirments() const { return FRequirments; }
  QStringList& Requirments() { return FRequirments; }
  TLoadingHandlerStage Stage() const { return FStage; }
  void SetStage(TLoadingHandlerStage AStage) { FStage = AStage; }

private:
  TLoadingHandlerProc FProc;
  TLoadingHandlerStage FStage = TLoadingHandlerStage::Absent;
  TovEntityBundle FEntityBundle;
  QStringList FRequirments;
};

class TLoadingHandlers {
public:
  // Absent for a name without handler.
  TLoadingHandlerStage GetStage(const QString& AHandlerName) const;
  // Creates the handler when needed.
  void SetStage(const QString& AHandlerName, TLoadingHandlerStage AValue);
  // Creates the handler when needed, sets its procedure and bundle, adds the requirements it
  // does not list yet, and plans it unless it has started already.
  void Plan(const QString& AHandlerName, TLoadingHandlerProc AProc,
            const QStringList& ARequirments, const TovEntityBundle& AEntityBundle);
  // True when every named handler is done (also for no names).
  bool CheckRequirmentsDone(const QStringList& ARequirments) const;
  // Runs the planned handlers whose requirements are done, pass after pass while a pass runs
  // one. A handler that raises is marked Failed and its failure propagates. Raises "...
  // Halted: " with every handler left unfinished when some remain.
  void InvokePlanned();
  void Clear() { FItems.clear(); }
  bool IsEmpty() const { return FItems.empty(); }

private:
  TLoadingHandler& Handler(const QString& AHandlerName);

  // By name, so that the passes run in the same order in every run.
  std::map<QString, std::unique_ptr<TLoadingHandler>> FItems;
};

// The loading procedure of each cache table, and the stages of the tables and planned handlers.
class TTableRegService {
public:
  using TTableProc = std::function<void()>;

  // Registers or replaces the procedure of a table; an empty procedure marks a table that needs
  // no loading.
  void AddOrSetValue(const QString& ATableName, TTableProc AProc);
  // The registered procedure, or nullptr for a table without registration.
  const TTableProc* Find(const QString& ATableName) const;
  // Forgets every stage and procedure.
  void Clear();
  // The registered tables, by name.
  QStringList TableNames() const;

  TLoadingHandlers& Handlers() { return FHandlers; }
  const TLoadingHandlers& Handlers() const { return FHandlers; }
  // The depth of nested loading walks.
  int32_t LoadTablesRecursion() const { return FLoadTablesRecursion; }
  int32_t& LoadTablesRecursion() { return FLoadTablesRecursion; }
  // The table whose procedure is about to run.
  const QString& Table() const { return FTable; }
  void SetTable(QString ATable) { FTable = std::move(ATable); }

private:
  std::map<QString, TTableProc> FProcs;
  TLoadingHandlers FHandlers;
  int32_t FLoadTablesRecursion = 0;
  QString FTable;
};
