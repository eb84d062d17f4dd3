/*
 * Registers the data sources and the Excel dialog, then asks Qt which SQL drivers of a fixed table
 * are available and keeps the answers; destruction uninitializes the data manager.
 */
#include "dmMain.h"

#include "fmExcel.h"
#include "ovCommands.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"
#include "ovDbgReports.h"

#include <QSqlDatabase>

TdmMain::TdmMain()
    : FDriverLinks{
          {QStringLiteral("MS Access"), QStringLiteral("QODBC")},
          {QStringLiteral("Firebird"), QStringLiteral("QIBASE")},
          {QStringLiteral("Firebird embedded"), QStringLiteral("QIBASE")},
          {QStringLiteral("MySQL"), QStringLiteral("QMYSQL")},
          {QStringLiteral("PostgreSQL"), QStringLiteral("QPSQL")},
          {QStringLiteral("Oracle"), QStringLiteral("QOCI")},
      } {
  RegisterDataSources();
  RegisterExcelDialog();
  TOvLog* log = InteractiveRun() ? TOvLog::Instance() : nullptr;
  // Taken by reference so that Available is stored in the table. Both Firebird entries use QIBASE,
  // so its absence is logged once for each.
  for (TDriverLink& link : FDriverLinks) {
    link.Available = QSqlDatabase::isDriverAvailable(link.QtDriver);
    if (!link.Available && log)
      log->Info(QStringLiteral("Database driver %1 for %2 is not installed")
                    .arg(link.QtDriver, link.Name));
  }
}

TdmMain::~TdmMain() {
  TDataManager::UnInitialize();
}
