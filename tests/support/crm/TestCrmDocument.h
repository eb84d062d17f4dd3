#pragma once

// A CRM document for tests over the test tables: its cache lives under the settings' cache
// path, its loaders write scripted fixture pages, its scheme version and its reload are set by
// the test.

#include "CrmDocumentBase.h"
#include "KDXDataSource.h"
#include "TestCrmPages.h"
#include "ovSQLiteFuncManager.h"

#include <functional>

class TTestCrmDocument : public TCrmDocumentBase, public TTestCrmPages {
public:
  explicit TTestCrmDocument(TSettings& ASettings, int ACacheVersion = 1)
      : TCrmDocumentBase(ASettings), FCacheVersion(ACacheVersion) {
    RegisterTables(SQLtoTables(), Cache());
    RegisterPageProcs(TableRegService());
  }

  // "TTestCrm" unless set: the type name "TestCrm" names the cache folder.
  QString ClassName() const override { return FClassName; }
  void SetClassName(QString AName) { FClassName = std::move(AName); }
  int GetCacheVersion() const override { return FCacheVersion; }
  // Runs the reload given, recording whether a full update was under way.
  bool SilentLoad() override {
    FullUpdateSeen = IsFullUpdate();
    if (OnSilentLoad)
      OnSilentLoad();
    return true;
  }

  // The base's functions and TestCrmCacheVersion(), which answers the scheme version.
  void RegisterSQLEmbeddedFunctions() override {
    TCrmDocumentBase::RegisterSQLEmbeddedFunctions();
    ++FunctionRegistrations;
    TSQLiteFuncManager::RegisterFunction(
        QStringLiteral("TestCrmCacheVersion"), 0,
        [version = FCacheVersion](const TSQLFuncArgs&, TSQLFuncResult& AResult) {
          AResult.SetInt64(version);
        });
  }

  // The tables the table descriptions list for the query, the field definitions first.
  void TablesOfSQL(const QString& ASQL, QStringList& ATables) override {
    SQLtoTables().SQLToTables(ASQL);
    ATables.clear();
    for (const std::shared_ptr<TTableBase>& table : SQLtoTables().TablesToLoad())
      ATables << table->Name();
  }

  // The field descriptions of a user-field table: its field columns, titled "<main>: <title>".
  void LoadUserFieldTypes(const QString& AUserFieldsTable, const QString& AMainTable,
                          std::vector<std::shared_ptr<TKDXUserField>>& AFields) override {
    for (const std::shared_ptr<TUserFields>& table : SQLtoTables().UserFieldTables()) {
      if (table->Name() != AUserFieldsTable)
        continue;
      for (const std::unique_ptr<TcColumn>& column : table->FieldColumns()) {
        auto field = std::make_shared<TKDXUserField>();
        field->Name = column->Name();
        field->Title = AMainTable + QStringLiteral(": ") + column->Title();
        field->TableName = AUserFieldsTable;
        AFields.push_back(field);
      }
    }
  }

  std::function<void()> OnSilentLoad;
  bool FullUpdateSeen = false;
  int FunctionRegistrations = 0;

private:
  QString FClassName = QStringLiteral("TTestCrm");
  int FCacheVersion;
};
