/*
 * Checks that a TdmMain object registers the document kinds when it is built and removes them when
 * it is destroyed. While it lives, TDataManager picks the document class by file name and can
 * create documents and their dialogs.
 */
#include "DocCSV.h"
#include "DocExcel.h"
#include "DocHTML.h"
#include "dmMain.h"
#include "ovDBDocuments.h"
#include "ovDataSourceTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(DataModule, RegistersTheSourceKindsForItsLifetime) {
  struct TCase {
    const char* FileName;
    QString ClassName;
  };
  const TCase cases[] = {
      {"book.xlsx", TDocExcel::Class().Name},   {"book.xls", TDocExcel::Class().Name},
      {"table.html", TDocHTML::Class().Name},   {"rows.csv", TDocCSV::Class().Name},
      {"store.sdb", TSQLiteBase::Class().Name},
  };
  {
    // Must exist before the lookups below; once the block destroys it, book.xlsx has to be unknown
    // again.
    const TdmMain dataModule;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.FileName);
      TDescription description;
      ASSERT_TRUE(
          TDataManager::GetDescriptionByFileName(QString::fromLatin1(c.FileName), description));
      EXPECT_EQ(description.DocumentClass.Name, c.ClassName);
    }
    std::shared_ptr<IDocument> workbook;
    ASSERT_TRUE(TDataManager::CreateDocument(QStringLiteral("book.xlsx"), workbook));
    std::shared_ptr<IDocumentDialog> dialog;
    EXPECT_TRUE(TDataManager::CreateDialog(workbook, dialog));
  }
  EXPECT_FALSE(TDataManager::IsDocumentRegistered(QStringLiteral("book.xlsx")));
  // A second start registers again without a duplicate.
  EXPECT_NO_THROW(TdmMain{});
}

} // namespace
