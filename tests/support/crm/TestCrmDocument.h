#pragma once

// A CRM document for tests over the test tables: its cache lives under the settings' cache
// path, its loaders write scripted fixture pages, its scheme version and its reload are set by
// the test.

#include "CrmDocumentBase.h"
#include "TestCrmPages.h"

#include <functional>

class TTestCrmDocument : public TCrmDocumentBase, public TTestCrmPages {
public:
  explicit TTestCrmDocument(TSettings& ASettings, int ACacheVersion = 1)
      : TCrmDocumentBase(ASettings), FCacheVersion(ACacheVersion) {
    RegisterTables(SQLtoTables(), Cache());
    RegisterPageProcs(TableRegService());
  }

  QString ClassName() const override { return QStringLiteral("TTestCrm"); }
  int GetCacheVersion() const override { return FCacheVersion; }
  // Runs the reload given, recording whether a full update was under way.
  bool SilentLoad() override {
    FullUpdateSeen = IsFullUpdate();
    if (OnSilentLoad)
      OnSilentLoad();
    return true;
  }

  // The tables the table descriptions list for the query, the field definitions first.
  void TablesOfSQL(const QString& ASQL, QStringList& ATables) override {
    SQLtoTables().SQLToTables(ASQL);
    ATables.clear();
    for (const std::shared_ptr<TTableBase>& table : SQLtoTables().TablesToLoad())
      ATables << table->Name();
  }

  std::function<void()> OnSilentLoad;
  bool FullUpdateSeen = false;

private:
  int FCacheVersion;
};
