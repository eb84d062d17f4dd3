/*
 * Checks how a record number becomes a web address and when a double click in the data grid opens
 * one. The first tests call the address functions directly with tables of inputs, where an empty
 * expected text means that no address may come out. The grid tests open a small CSV file, attach a
 * fake CRM document to its project and send double clicks, then read the result from the recorded
 * desktop instead of a browser. Two settings decide the outcome there: the engine's record path,
 * which goes first, and the document's own address template.
 */
#include "OpenedProjectTest.h"

#include "KernelFin.h"
#include "Project.h"
#include "RecordAddress.h"
#include "WorkspaceTestSupport.h"
#include "ovDataSourceOnline.h"

#include <QHeaderView>
#include <QTableView>

namespace {

TEST(RecordAddressTest, APortalRecordPageIsHttpsOnThePortalsHostWithAWholeNumber) {
  struct TCase {
    const char* Domain;
    const char* Path;
    int64_t Identifier;
    const char* Expected; // empty: no address
  };
  // Slashes around the path are evened out, so "/deal/" with 5 gives "/deal/5/", and a port stays
  // with the host. A path with nothing but a slash counts as empty. The domain has to be a bare
  // host: a path, a query or a user name in it gives no address.
  const TCase cases[] = {
      {"crm.example", "crm/deal/details", 101, "https://crm.example/crm/deal/details/101/"},
      {"crm.example:8443", "/deal/", 5, "https://crm.example:8443/deal/5/"},
      // What the record path holds stays in the path.
      {"crm.example", "deal?x=1#y", 3, "https://crm.example/deal%3Fx=1%23y/3/"},
      {"crm.example", "", 1, ""},
      {"crm.example", "/", 1, ""},
      {"", "deal", 1, ""},
      {"evil.example/x?", "deal", 1, ""},
      {"user:secret@crm.example", "deal", 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Domain) + " | " + c.Path);
    const QUrl url = CrmRecordUrl(QString::fromUtf8(c.Domain), QString::fromUtf8(c.Path), c.Identifier);
    // An invalid or empty QUrl turns into an empty string, so the same comparison covers the cases
    // without an address.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.Expected));
  }
}

TEST(RecordAddressTest, ATemplateGivesAnAddressOnlyForHttpAndHttps) {
  struct TCase {
    const char* Template;
    const char* Expected; // empty: no address
  };
  const TCase cases[] = {
      {"https://crm.example/deal/%d/", "https://crm.example/deal/7/"},
      {"HTTP://crm.example/show?id=%d", "http://crm.example/show?id=7"},
      {"ftp://crm.example/%d", ""},
      {"file:///tmp/%d", ""},
      {"javascript:alert(%d)", ""},
      {"https:///deal/%d", ""},
      {"", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Template);
    EXPECT_EQ(RecordUrlFromTemplate(QString::fromUtf8(c.Template), 7).toString(QUrl::FullyEncoded),
              QString::fromUtf8(c.Expected));
  }
}

TEST(RecordAddressTest, OnlyAWholeNumberIsAnIdentifier) {
  int64_t identifier = 0;
  EXPECT_TRUE(ParseIdentifier(u"101", identifier));
  EXPECT_EQ(identifier, 101);
  // The last text is one more than the largest int64_t, 9223372036854775807, so it must be refused
  // and not wrapped to a negative number.
  for (const char16_t* text : {u"", u"12.5", u"x7", u"7x", u"9223372036854775808"}) {
    SCOPED_TRACE(QString::fromUtf16(text).toStdString());
    EXPECT_FALSE(ParseIdentifier(text, identifier));
  }
}

// A CRM account as the data grid sees it: its portal, and a record address template for the
// data column 0 ("Id").
class TFakeCrmDocument final : public TOnlineDocumentBase {
public:
  QString Domain;
  QString Template;

  QString ClassName() const override { return QStringLiteral("TFakeCrmDocument"); }
  QStringList GetTableNames() override { return {}; }
  QString PortalDomainGet() const override { return Domain; }
  // Hands out the template as it is, with %d still in it; the number is left unnamed because
  // filling it in is up to the caller. False means that the column has no address.
  bool TryPKColumnValueToUrl(int AColumn, int64_t, QString& AUrl) override {
    if (AColumn != 0 || Template.isEmpty())
      return false;
    AUrl = Template;
    return true;
  }

protected:
  // The base class demands these, but the document is here for its portal and its template, so
  // they open nothing and return no rows.
  void OpenDatabase(const QString&) override {}
  std::unique_ptr<IQueryCursor> OpenSQL(const QString&) override { return nullptr; }
  QString QuoteTableName(const QString& AName) const override { return AName; }
};

// Three deals of a CRM account: whole-number identifiers and one that is text (first, so that
// the column is read as text).
class DataGridRecordTest : public TOpenedProjectTest {
protected:
  void SetUp() override {
    // The base has to run first, since Home() and Open() used below come from it.
    TOpenedProjectTest::SetUp();
    const QString file = Home() + QStringLiteral("/deals.csv");
    WriteBytes(file, "Id;Date;Manager;Deal\n"
                     "x7;2024-01-12;Anna;Gamma\n"
                     "101;2024-01-10;Anna;Alpha\n"
                     "102;2024-01-11;Boris;12.5\n");
    FFrame = &Open(file);
    // Attached after the file is open, because the project must exist. The fixture keeps its own
    // share of the document so that a test can change the domain and the template later.
    FFrame->Project()->AddDocument(FDocument);
    FFrame->SetActiveTab(TAnalyzeTab::Data);
    FGrid = FFrame->findChild<QTableView*>(QStringLiteral("grdData"));
    ASSERT_EQ(FGrid->model()->rowCount(), 3);
  }
  // The grid row whose Id is AId, and the grid column titled ATitle.
  int Row(const QString& AId) const {
    for (int row = 0; row < FGrid->model()->rowCount(); ++row)
      if (FGrid->model()->index(row, Column("Id")).data().toString() == AId)
        return row;
    // No row has index -1, so callers check the result before they click.
    return -1;
  }
  // Finds a column by its title and gives its logical index, which stays the same when the
  // header's sections are moved. Column 0 is left out of the search.
  int Column(const char* ATitle) const {
    for (int column = 1; column < FGrid->model()->columnCount(); ++column)
      if (FGrid->model()->headerData(column, Qt::Horizontal).toString() == QLatin1String(ATitle))
        return column;
    return -1;
  }
  // Makes the cell current before the signal, as a real double click would have done.
  void DoubleClick(int ARow, int AColumn) const {
    const QModelIndex cell = FGrid->model()->index(ARow, AColumn);
    FGrid->setCurrentIndex(cell);
    FGrid->doubleClicked(cell);
  }

  std::shared_ptr<TFakeCrmDocument> FDocument = std::make_shared<TFakeCrmDocument>();
  TFrameAnalyze* FFrame = nullptr;
  QTableView* FGrid = nullptr;
};

TEST_F(DataGridRecordTest, ADoubleClickOpensTheRowsRecordPageOnlyForAWholeNumberAndAWebAddress) {
  struct TCase {
    const char* Name;
    const char* Path;     // the engine's record path
    const char* Template; // the document's address template for "Id"
    const char* Id;       // the row
    const char* Clicked;  // the column
    const char* Expected; // empty: nothing opens
  };
  // The clicked column need not hold the number. For row 102 the click falls on "12.5", which is
  // not whole, so the search goes on to "Id" and finds 102. In row x7 no cell is a whole number,
  // and nothing opens although both a path and a template are set.
  const TCase cases[] = {
      {"the Id column on the portal", "crm/deal/details", "", "101", "Manager",
       "https://crm.example/crm/deal/details/101/"},
      {"the portal before the template", "deal", "https://other.example/d/%d/", "102", "Deal",
       "https://crm.example/deal/102/"},
      {"a text identifier", "crm/deal/details", "https://crm.example/d/%d/", "x7", "Id", ""},
      {"an empty record path", "", "", "101", "Id", ""},
      {"the template without record path", "", "https://crm.example/d/%d/", "101", "Deal",
       "https://crm.example/d/101/"},
      {"a template of another scheme", "", "file:///tmp/%d", "101", "Id", ""},
      {"a template of a script", "", "javascript:alert(%d)", "102", "Manager", ""},
  };
  TFinance& fin = FFrame->Project()->Fin();
  FDocument->Domain = QStringLiteral("crm.example");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fin.SetURL(QString::fromUtf8(c.Path));
    FDocument->Template = QString::fromUtf8(c.Template);
    // The recorded addresses are kept from pass to pass, so they are cleared here to let the count
    // of 1 below mean this double click.
    FDesktop->OpenedUrls.clear();
    const int row = Row(QString::fromUtf8(c.Id));
    ASSERT_GE(row, 0);
    DoubleClick(row, Column(c.Clicked));
    if (*c.Expected == 0) {
      EXPECT_TRUE(FDesktop->OpenedUrls.empty()) << FDesktop->OpenedUrls.front().toString().toStdString();
    } else {
      ASSERT_EQ(FDesktop->OpenedUrls.size(), 1u);
      EXPECT_EQ(FDesktop->OpenedUrls.front().toString(QUrl::FullyEncoded), QString::fromUtf8(c.Expected));
    }
  }
}

TEST_F(DataGridRecordTest, TheCellSearchGoesLeftFromTheClickedColumnThenRightFromTheFirst) {
  // Only "Id" has an address template, and no other cell of the row is a whole number.
  FFrame->Project()->Fin().SetURL(QString());
  // With the record path empty, the portal's own address is out of play and the template must give
  // the result.
  FDocument->Template = QStringLiteral("https://crm.example/d/%d/");
  QHeaderView& header = *FGrid->horizontalHeader();
  // "Id" moved to the last place: a click on the first column finds it only on the way right.
  header.moveSection(header.visualIndex(Column("Id")), header.count() - 1);
  // The places are now Date, Manager, Deal, Id. The click on Date finds no number there or to its
  // left, so the search has to run right to the last place to reach 101.
  DoubleClick(Row(QStringLiteral("101")), header.logicalIndex(1));
  ASSERT_EQ(FDesktop->OpenedUrls.size(), 1u);
  EXPECT_EQ(FDesktop->OpenedUrls.front(), QUrl(QStringLiteral("https://crm.example/d/101/")));
}

} // namespace
