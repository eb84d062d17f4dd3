/*
 * Runs the spreadsheet dialog on a real workbook and checks the bounds it finds, how its boxes
 * correct each other, and what reaches the document on OK or Cancel. The fixture loads the
 * workbook and shares that document with the form, so a test changes widgets while the dialog is
 * up and reads the outcome from the document afterwards. The last test stands apart and checks
 * that the dialog is registered for spreadsheet documents.
 */
#include "fmExcel.h"

#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ovDataSourceReg.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Deals (active, a table from row 1) and Cities (a title, an empty row, a table from row 3).
const QString Workbook = QStringLiteral(CORVEX_SOURCE_DIR "/tests/fixtures/xls/two-tables.xls");

class ExcelForm : public testing::Test {
protected:
  void SetUp() override {
    FDocument = std::make_shared<TDocExcel>();
    ASSERT_TRUE(FDocument->LoadFromFile(Workbook));
    FForm.SetDocument(FDocument);
  }
  QSpinBox* Box(const char* AName) {
    return FForm.findChild<QSpinBox*>(QString::fromLatin1(AName));
  }
  QTabBar* Tabs() { return FForm.findChild<QTabBar*>(QStringLiteral("tbcSheets")); }
  QTableView* Grid() { return FForm.findChild<QTableView*>(QStringLiteral("grData")); }
  // Runs the dialog; AWhileShown runs once it is up and presses AButton.
  bool Run(std::function<void()> AWhileShown, const char* AButton) {
    // A failed ASSERT in AWhileShown leaves only that lambda, so the button is still pressed and
    // Execute returns instead of blocking the test run.
    QTimer::singleShot(0, &FForm, [this, AWhileShown, AButton] {
      AWhileShown();
      FForm.findChild<QPushButton*>(QString::fromLatin1(AButton))->click();
    });
    return FForm.Execute(false);
  }
  // ARow is a sheet row counted from 1, while model rows count from 0. ACol needs no shift,
  // because model column 0 holds the row numbers and sheet column 1 is model column 1. So
  // Colour(2, 3) reads model index (1, 3).
  QVariant Colour(int ARow, int ACol) {
    return Grid()->model()->data(Grid()->model()->index(ARow - 1, ACol), Qt::BackgroundRole);
  }

  // Declared before the form, so it is in place when the form is built and goes after it.
  TScopedRecordingDesktop FDesktop;
  std::shared_ptr<TDocExcel> FDocument;
  TfmExcel FForm;
};

TEST_F(ExcelForm, ShowsTheSheetsAndTheBoundsFound) {
  EXPECT_TRUE(Run(
      [this] {
        ASSERT_EQ(Tabs()->count(), 2);
        EXPECT_EQ(Tabs()->tabText(1), "Cities");
        EXPECT_EQ(Tabs()->currentIndex(), 0);
        // Header row 1 to 1, data rows 2 to 3, columns 1 to 3.
        EXPECT_EQ(FForm.ShownBounds(), (THeaderData{1, 1, 2, 3, 1, 3}));
        EXPECT_EQ(Grid()->model()->rowCount(), 3);
        EXPECT_EQ(Grid()->model()->headerData(2, Qt::Horizontal, Qt::DisplayRole), "2");
        EXPECT_EQ(Grid()->model()->data(Grid()->model()->index(1, 1)), "Anna");
        EXPECT_EQ(Grid()->model()->data(Grid()->model()->index(1, 0)), "2");
        EXPECT_EQ(Grid()->model()->data(Grid()->model()->index(1, 1), Qt::ToolTipRole), "Anna");
        EXPECT_EQ(Grid()->columnWidth(0), 15);
        // Header blue, data green, nothing outside the width.
        EXPECT_EQ(Colour(1, 1).value<QColor>().blue(), 255);
        EXPECT_EQ(Colour(2, 3).value<QColor>().green(), 128);
        EXPECT_FALSE(Colour(2, 0).isValid());
      },
      "btOK"));
  // The header row counts too: row 1 plus data rows 2 and 3 make 3.
  EXPECT_EQ(FDocument->GetData().RowCount(), 3);
}

TEST_F(ExcelForm, AnotherSheetTabSearchesThatSheet) {
  EXPECT_TRUE(Run([this] { Tabs()->setCurrentIndex(1); }, "btOK"));
  EXPECT_EQ(FDocument->SheetName(), "Cities");
  EXPECT_EQ(FDocument->HeaderData(), (THeaderData{3, 3, 4, 6, 1, 2}));
  EXPECT_EQ(FDocument->GetData().CellText(0, 0), "City");
  EXPECT_EQ(FDocument->GetData().RowCount(), 4);
}

TEST_F(ExcelForm, TheBoundsStayConsistent) {
  Run(
      [this] {
        // The steps build on each other. The header starts at row 1 and the data at row 2, so a
        // header bottom of 2 pushes the data top to 3.
        Box("sbHeaderBottom")->setValue(2);
        EXPECT_EQ(Box("sbDataTop")->value(), 3);
        Box("sbDataTop")->setValue(1);
        // The header bottom moves above the data, no lower than the boxes' minimum.
        EXPECT_EQ(Box("sbHeaderBottom")->value(), 1);
        Box("sbHeaderTop")->setValue(3);
        EXPECT_EQ(Box("sbHeaderBottom")->value(), 3);
        // Whichever of the two boxes gives way, the data must not end above its first row.
        Box("sbDataBottom")->setValue(1);
        EXPECT_EQ(Box("sbDataBottom")->value(), Box("sbDataTop")->value());
        // Left 3 still fits the right bound of 3; lowering the right to 2 then pulls the left
        // along.
        Box("sbWidthLeft")->setValue(3);
        Box("sbWidthRight")->setValue(2);
        EXPECT_EQ(Box("sbWidthLeft")->value(), 2);
      },
      "btCancel");
}

TEST_F(ExcelForm, DoNotUseStoresNoHeaderRowsAndColoursNone) {
  EXPECT_TRUE(Run(
      [this] {
        FForm.findChild<QCheckBox*>(QStringLiteral("cbHeadersDoNotUse"))->setChecked(true);
        EXPECT_FALSE(Colour(1, 1).isValid());
      },
      "btOK"));
  EXPECT_EQ(FDocument->HeaderData().HeaderTop, -1);
  EXPECT_EQ(FDocument->HeaderData().HeaderBottom, -1);
  EXPECT_EQ(FDocument->GetData().CellText(0, 0), "A");
}

TEST_F(ExcelForm, CancelLeavesTheTableAsTheLoadLeftIt) {
  // The changed box belongs to the form alone until OK, so the document keeps data bottom 3.
  EXPECT_FALSE(Run([this] { Box("sbDataBottom")->setValue(2); }, "btCancel"));
  EXPECT_EQ(FDocument->GetData().RowCount(), 3);
  EXPECT_EQ(FDocument->HeaderData().DataBottom, 3);
}

TEST_F(ExcelForm, ADocumentWithoutHeaderRowsShowsOne) {
  // SetUp gave the form this document before the change, so the boxes must follow the document's
  // later state. The -1 that means no header row is shown as row 1.
  FDocument->SetHeaderData({-1, -1, 2, 3, 1, 3});
  Run([this] { EXPECT_EQ(Box("sbHeaderTop")->value(), 1); }, "btCancel");
}

TEST(ExcelFormRegistry, IsTheDialogOfSpreadsheetDocuments) {
  // The registrations are reached through static calls and so outlive a test; clearing them at
  // both ends keeps this test independent of its neighbours.
  TDataManager::UnInitialize();
  RegisterDataSources();
  RegisterExcelDialog();
  std::shared_ptr<IDocument> document;
  ASSERT_TRUE(TDataManager::CreateDocument(QStringLiteral("book.xlsx"), document));
  std::shared_ptr<IDocumentDialog> dialog;
  EXPECT_TRUE(TDataManager::CreateDialog(document, dialog));
  EXPECT_EQ(MessageOf([&] { dialog->ExecuteAndLoadEntity({}); }),
            "TfmExcel ExecuteAndLoadEntity - not implemented");
  TDataManager::UnInitialize();
}

} // namespace
