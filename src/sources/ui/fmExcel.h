#pragma once

#include "DocExcel.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTableView;
class TExcelGridModel;

// The connection dialog of a spreadsheet document ("Check header and data"): the active sheet
// in a grid, one tab per sheet, and the six bounds the search found. The grid colours the
// header rows blue and the data rows green within the chosen columns; "Continue" makes the
// document read its table with the bounds shown.
class TfmExcel final : public QDialog, public IDocumentDialog {
public:
  explicit TfmExcel(QWidget* AParent = nullptr);
  ~TfmExcel() override;

  // Raises Exception for a document that is not a spreadsheet document.
  void SetDocument(std::shared_ptr<TDocument> ADocument) override;
  std::shared_ptr<TDocument> GetDocument() const override { return FExcel; }
  // One tab per sheet, the active one chosen, the grid filled; runs modally and answers whether
  // "Continue" filled the table.
  bool Execute(bool AIsEditing) override;
  bool ExecuteAndLoadEntity(const TovEntityBundle& ABundle) override;
  bool Relogin() override { return false; }

  // The bounds the spin boxes show, as "Continue" takes them.
  THeaderData ShownBounds() const;

private:
  void FillGrid();
  void tbcSheetsChange(int AIndex);
  void btOKClick();
  void HeaderTopChange();
  void HeaderBottomChange();
  void DataTopChange();
  void DataBottomChange();
  void WidthLeftChange();
  void WidthRightChange();
  // Brings a sheet row into view (ABack rows above it when it lies further down) and repaints.
  void ShowRow(int ARow, int ABack = 0);

  QTabBar* tbcSheets;
  QTableView* grData;
  QGroupBox* gbHeader;
  QSpinBox* sbHeaderTop;
  QSpinBox* sbHeaderBottom;
  QCheckBox* cbHeadersDoNotUse;
  QGroupBox* gbData;
  QSpinBox* sbDataTop;
  QSpinBox* sbDataBottom;
  QGroupBox* gbWidth;
  QSpinBox* sbWidthLeft;
  QSpinBox* sbWidthRight;
  QPushButton* btOK;
  QPushButton* btCancel;

  bool FIsFillGrid = false;
  std::shared_ptr<TDocExcel> FExcel;
  bool FResult = false;
  TExcelGridModel* FModel;
};

// Registers the dialog for spreadsheet documents with the source registry.
void RegisterExcelDialog();
