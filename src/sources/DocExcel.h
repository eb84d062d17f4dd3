#pragma once

#include "ExcelParameters.h"
#include "Sheet.h"
#include "ovDataSourceTypes.h"

#include <QRegularExpression>
#include <memory>
#include <vector>

// The document of a spreadsheet workbook (".xls", ".xlsx", ".xlsm"): one sheet's table, whose
// header rows, data rows and columns it finds by itself; header rows with merged captions give
// combined titles, and total rows at the bottom are left out. A file under such a name that is
// an HTML page is read as an HTML table.
class TDocExcel : public TDocument, public IExcelParameters {
public:
  static const TDocumentClass& Class();
  TDocExcel();

  QString ClassName() const override { return Class().Name; }
  QString GetFileTypes() const override { return QStringLiteral("*.xls;*.xlsx;*.xlsm"); }
  QString GetFilterString() const override {
    return QStringLiteral("Excel(*.xls;*.xlsx;*.xlsm)|*.xls;*.xlsx;*.xlsm");
  }
  // A workbook that cannot be read shows "Corrupted Excel file" and gives False.
  bool LoadFromFile(const QString& AFileName) override;
  bool Reload() override;
  bool SilentLoad() override;

  // The workbook of the last load; null before it.
  ISheet* XLApp() const { return FXLApp.get(); }
  THeaderData HeaderData() const { return FHeaderData; }
  void SetHeaderData(const THeaderData& AValue) { FHeaderData = AValue; }
  const THeaderData& HeaderDataInitial() const { return FHeaderDataInitial; }
  void SetHeaderDataInitial(const THeaderData& AValue) { FHeaderDataInitial = AValue; }
  int DataBottomAuto() const { return FDataBottomAuto; }
  void SetDataBottomAuto(int AValue) { FDataBottomAuto = AValue; }
  // The chosen sheet, or the workbook's active sheet when none is chosen.
  QString SheetName() const;
  void SetSheetName(const QString& AValue) { FSheetName = AValue; }

  // Finds the bounds of the active sheet and then its data bottom.
  void DoSearchHeaderAndData();
  // Moves the data bottom up past blank rows and total rows.
  void DoSearchDataBottom();
  // Builds the titles and reads the data rows within the bounds in use. False, with a load
  // error, for bounds that make no sense.
  bool FillAndLoadExcelData();

  THeaderData GetHeaderData() const override { return FHeaderData; }

private:
  bool LoadWorkbook(const QString& AFileName);
  QString Text(int ARow, int ACol) const;
  bool IsTotal(const QString& ALowerText) const;
  bool BoundsMakeSense() const;
  void BuildTitles(QStringList& ATitles);

  std::unique_ptr<ISheet> FXLApp;
  THeaderData FHeaderData{-1, -1, 0, 0, 0, 0};
  THeaderData FHeaderDataInitial{0, -1, 0, 0, 0, 0};
  int FDataBottomAuto = -1;
  QString FSheetName;
  // The title index of each sheet column 1 .. WidthRight (entry c - 1), -1 when not loaded.
  std::vector<int> FColIndexes;
  QRegularExpression FTotalRegex;
};
