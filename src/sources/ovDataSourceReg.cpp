#include "ovDataSourceReg.h"

#include "DocCSV.h"
#include "DocExcel.h"
#include "DocHTML.h"
#include "ovDBDocuments.h"
#include "ovDBServers.h"
#include "ovDataSourceTypes.h"

namespace {

// A kind whose document class is not built yet: it is listed (file filters, class names), and
// creating its document raises the uniform "not implemented" error.
TDocumentClass NotBuilt(const char* AClassName) {
  return TDocumentClass{QString::fromLatin1(AClassName), {}};
}

struct TEntry {
  const char* Extension;
  const char* Description;
  TDocumentClass DocumentClass;
  TSourceType SourceType;
  int ImageIndex; // -1: none
};

} // namespace

void RegisterDataSources() {
  using enum TSourceType;
  const TEntry entries[] = {
      {"*.csv", "CSV", TDocCSV::Class(), FileData, 43},
      {"*.xls;*.xlsx;*.xlsm", "Excel", TDocExcel::Class(), FileData, 42},
      {"*.htm;*.html;*.xls", "HTML", TDocHTML::Class(), FileData, -1},
      {"*.sdb;*.s3db", "SQLite", TSQLiteBase::Class(), FileBase, 55},
      {"postgres", "PostgreSQL", TPostgresClient::Class(), ServerData, 58},
      {"firebird", "Firebird", TDataServerFirebird::Class(), ServerData, 46},
      {"oracle", "Oracle", TOracleClient::Class(), ServerData, 54},
      {"mysql", "MySQL", TMySQLClient::Class(), ServerData, 57},
      {"*.fdb;*.fb", "Firebird file", TFirebirdBase::Class(), FileBase, 46},
      {"MSSQL", "MS SQL", TDataServerMSSQL::Class(), ServerData, 48},
      {"*.mdb;*.accdb", "Microsoft Access", TMSAccessBase::Class(), FileBase, 53},
      {"GoogleSheets", "Google Docs", NotBuilt("TGoogleSheetsClient"), WebData, 50},
  };
  for (const TEntry& e : entries) {
    TDataManager::RegisterDocument(QString::fromLatin1(e.Extension),
                                   QString::fromLatin1(e.Description), e.DocumentClass,
                                   e.SourceType);
    if (e.ImageIndex >= 0)
      TDataManager::RegisterImageIdx(e.DocumentClass.Name, e.ImageIndex);
  }
  // The 1C infobase document is made by its wizard, not through a description.
  TDataManager::RegisterImageIdx(QStringLiteral("TClient1C_Base"), 45);
}
