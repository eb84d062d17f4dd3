/*
 * Exercises the static registry that links file extensions and define names to document classes,
 * and class names to dialogs and images. Most tests use a fixture that refills the registry and
 * records the messages meant for the user, so a test can tell a silent failure from a reported
 * one. Documents are made by name, loaded from real temporary files, or reached through a dialog.
 * Small fake forms, servers and open dialogs record what the registry passes to them. State set
 * for the whole program, such as the registry and the open dialog, is put back after use.
 */
#include "CsvFixtures.h"
#include "DocCSV.h"
#include "OpenFileDialog.h"
#include "QtPrinters.h"
#include "RecordingDesktop.h"
#include "TestSupport.h"
#include "ovDataSourceReg.h"
#include "ovDataSourceTypes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The registry as the program fills it at start, for each test.
class DataManager : public testing::Test {
protected:
  // The registry is static and outlives a test, so it is emptied first; otherwise entries left by
  // an earlier test would mix with the standard ones.
  void SetUp() override {
    TDataManager::UnInitialize();
    RegisterDataSources();
  }
  void TearDown() override { TDataManager::UnInitialize(); }

  // The framework builds a new fixture object for each test, so the messages counted in a test are
  // its own.
  TScopedRecordingDesktop FDesktop;
};

// "*.xls" stands here twice because both the Excel and the HTML kind hold it, and the list is
// joined without removing duplicates. The order is that of the kinds in the filter string below.
constexpr const char* FileTypes = "*.kdx;*.csv;*.xls;*.xlsx;*.xlsm;*.htm;*.html;*.xls;*.sdb;*.s3db;"
                                  "*.fdb;*.fb;*.mdb;*.accdb";

TEST_F(DataManager, FileTypesListEveryFileKindInOrder) {
  EXPECT_EQ(TDataManager::GetFileTypes(), FileTypes);
}

TEST_F(DataManager, FilterStringListsAllFilesProjectsAndEachFileKind) {
  // QString::arg fills both %1 marks with the same list: once in the text shown to the user and
  // once in the pattern after the bar.
  EXPECT_EQ(
      TDataManager::GetFilterString(),
      QStringLiteral("AllFiles (%1)|%1|Talwaris(*.kdx)|*.kdx|CSV (*.csv)|*.csv|"
                     "Excel (*.xls;*.xlsx;*.xlsm)|*.xls;*.xlsx;*.xlsm|"
                     "HTML (*.htm;*.html;*.xls)|*.htm;*.html;*.xls|"
                     "SQLite (*.sdb;*.s3db)|*.sdb;*.s3db|Firebird file (*.fdb;*.fb)|*.fdb;*.fb|"
                     "Microsoft Access (*.mdb;*.accdb)|*.mdb;*.accdb")
          .arg(FileTypes));
}

// One of ClassName and Error is set in each case and the other is null. The test looks at Error
// first, so ClassName is read only when a document is expected.
struct TCreateCase {
  const char* Name;
  const char* ClassName; // the document made, or none
  const char* Error;     // the error raised, or none
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a case by its name;
// without it the struct would be printed as raw bytes.
void PrintTo(const TCreateCase& c, std::ostream* os) {
  *os << c.Name;
}

// SetUp comes from DataManager, so the registry is refilled for each parameter too.
class CreateDocument : public DataManager, public testing::WithParamInterface<TCreateCase> {};

TEST_P(CreateDocument, ByFileOrDefineName) {
  const TCreateCase& c = GetParam();
  const QString name = QString::fromUtf8(c.Name);
  std::shared_ptr<IDocument> document;
  if (c.Error) {
    // MessageOf gives a marker text when nothing is raised, so a missing error fails this
    // comparison as well. The document must stay null after an error.
    EXPECT_EQ(MessageOf([&] { TDataManager::CreateDocument(name, document); }), c.Error);
    EXPECT_FALSE(document);
    return;
  }
  ASSERT_TRUE(TDataManager::CreateDocument(name, document));
  EXPECT_EQ(document->ClassName(), c.ClassName);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CreateDocument,
    testing::Values(
        TCreateCase{"sales.csv", "TDocCSV", nullptr},
        // The probe is lower-cased; kinds not built yet raise the uniform error.
        TCreateCase{"A.XLSX", "TDocExcel", nullptr},
        TCreateCase{"report.xls", "TDocExcel", nullptr},
        TCreateCase{"mSsQl", "TDataServerMSSQL", nullptr},
        TCreateCase{"GoogleSheets", nullptr, "TGoogleSheetsClient.Create is not implemented"},
        TCreateCase{"x.foo", nullptr, "TDataManager.CreateDocument x.foo is not supported"},
        // No extension: no kind, not CSV.
        TCreateCase{"/data/sales", nullptr,
                    "TDataManager.CreateDocument /data/sales is not supported"},
        TCreateCase{"C:\\data.2023\\sales", nullptr,
                    "TDataManager.CreateDocument C:\\data.2023\\sales is not supported"},
        TCreateCase{"sales.", nullptr, "TDataManager.CreateDocument sales. is not supported"},
        // The CRM connectors register their own kinds.
        TCreateCase{"Bitrix24", nullptr, "TDataManager.CreateDocument Bitrix24 is not supported"}));

TEST_F(DataManager, LoadsACsvFileByItsExtensionInAnyCase) {
  QTemporaryDir dir;
  const QString name = dir.filePath("Sales.CSV");
  // The copy gets an upper-case extension to show that the lookup ignores case, while GetName and
  // GetFullPath keep the name as it was given.
  ASSERT_TRUE(QFile::copy(CsvFixture("semicolon.csv"), name));
  std::shared_ptr<IDocument> document;
  ASSERT_TRUE(TDataManager::LoadFromFile(name, document));
  EXPECT_EQ(document->ClassName(), "TDocCSV");
  EXPECT_EQ(document->GetName(), "Sales.CSV");
  EXPECT_EQ(document->GetFullPath(), name);
  EXPECT_EQ(document->GetData().RowCount(), 4);
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(DataManager, AMissingFileIsShownAndGivesFalse) {
  std::shared_ptr<IDocument> document;
  EXPECT_FALSE(TDataManager::LoadFromFile("/no/such/file.csv", document));
  EXPECT_FALSE(document);
  // The count is asserted, not just expected, because the next lines index the list and would read
  // past its end if it were empty.
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Kind, TMessageKind::mkError);
  EXPECT_EQ(FDesktop->Messages[0].Text, "File \r\n/no/such/file.csv\r\n not found!");
}

TEST_F(DataManager, AFileWithoutDataIsShownAndGivesFalse) {
  std::shared_ptr<IDocument> document;
  // This file exists and its kind is known, so the refusal comes from its content: a header with
  // no rows. The caller still gets a null document.
  const QString name = CsvFixture("header_only.csv");
  EXPECT_FALSE(TDataManager::LoadFromFile(name, document));
  EXPECT_FALSE(document);
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Text,
            QStringLiteral("Incorrected file \r\n%1\r\n not loaded!\r\nNo data").arg(name));
}

TEST_F(DataManager, AFileOfNoKindGivesFalseSilently) {
  QTemporaryDir dir;
  // The text written is well-formed semicolon CSV, which shows that content is not used to guess a
  // kind when the extension is absent or unknown.
  for (const char* name : {"notes", "notes.txt"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a;b\n1;2\n3;4\n");
    // The file is closed before loading so that the buffered bytes are on disk.
    file.close();
    std::shared_ptr<IDocument> document;
    EXPECT_FALSE(TDataManager::LoadFromFile(file.fileName(), document)) << name;
  }
  EXPECT_TRUE(FDesktop->Messages.empty());
}

TEST_F(DataManager, AnXlsFileHoldingHtmlIsAnHtmlDocument) {
  QTemporaryDir dir;
  // The QFile is destroyed on return, which flushes and closes it, so the returned path can be
  // loaded at once.
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  const QString html =
      write("report.xls", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=utf-8\"></head><table><tr><td>Name</td></tr><tr><td>Anna</td>"
                          "</tr></table></html>");
  // The length is given because the bytes hold NULs, at which a plain C string would end after
  // four bytes: 4 signature bytes + 2 NULs + 9 letters = 15. The words text/html come after the
  // NULs, so finding them is not enough to make the file HTML.
  const QString workbook = write("book.xls", QByteArray("\xd0\xcf\x11\xe0\0\0text/html", 15));
  std::shared_ptr<IDocument> document;
  ASSERT_TRUE(TDataManager::LoadFromFile(html, document));
  EXPECT_EQ(document->ClassName(), "TDocHTML");
  EXPECT_EQ(document->GetData().CellText(1, 0), "Anna");
  // A NUL early in the file: a workbook, and a damaged one.
  document.reset();
  EXPECT_FALSE(TDataManager::LoadFromFile(workbook, document));
  EXPECT_FALSE(document);
  // The HTML file added no message. The damaged workbook added two: first the specific cause, then
  // the general text about the file.
  ASSERT_EQ(FDesktop->Messages.size(), 2u);
  EXPECT_EQ(FDesktop->Messages[0].Text, "Corrupted Excel file");
  EXPECT_TRUE(FDesktop->Messages[1].Text.startsWith("Incorrected file"))
      << FDesktop->Messages[1].Text.toStdString();
}

TEST_F(DataManager, DescriptionsByFileAndClassName) {
  TDescription description;
  // Both the Excel and the HTML kind hold *.xls; a lookup by name alone gives Excel, in any letter
  // case.
  EXPECT_TRUE(TDataManager::GetDescriptionByFileName("a.XLS", description));
  EXPECT_EQ(description.DocumentClass.Name, "TDocExcel");
  EXPECT_TRUE(TDataManager::GetDescriptionByFileName("page.html", description));
  EXPECT_EQ(description.DocumentClass.Name, "TDocHTML");
  EXPECT_TRUE(TDataManager::IsDocumentRegistered("base.s3db"));
  EXPECT_FALSE(TDataManager::IsDocumentRegistered("notes"));

  EXPECT_TRUE(TDataManager::GetDescriptionByClassName("TDocCSV", description));
  EXPECT_EQ(description.Extension, "*.csv");
  EXPECT_EQ(description.SourceType, TSourceType::FileData);
  // An empty class name fails without a message, whereas an unknown one is reported. The empty
  // list is therefore checked before the next lookup. Class names are compared with case, unlike
  // file names, so tdoccsv is unknown.
  EXPECT_FALSE(TDataManager::GetDescriptionByClassName("", description));
  EXPECT_TRUE(FDesktop->Messages.empty());
  EXPECT_FALSE(TDataManager::GetDescriptionByClassName("tdoccsv", description));
  ASSERT_EQ(FDesktop->Messages.size(), 1u);
  EXPECT_EQ(FDesktop->Messages[0].Text, "Class tdoccsv not registered");
}

TEST_F(DataManager, ImageIndexes) {
  EXPECT_EQ(TDataManager::GetImageIdx("TDocCSV"), 43);
  EXPECT_EQ(TDataManager::GetImageIdx("TClient1C_Base"), 45);
  // A class without an image gives -1. Registering a second index for a class that has one is an
  // error and does not replace the first.
  EXPECT_EQ(TDataManager::GetImageIdx("TDocHTML"), -1);
  EXPECT_THROW(TDataManager::RegisterImageIdx("TDocCSV", 1), Exception);
}

TEST_F(DataManager, UnregisterRemovesEveryKindHoldingTheExtension) {
  // The extension is matched with a leading dot and in any case. A matching kind goes as a whole:
  // Excel takes *.xlsx and *.xlsm with it, and HTML takes *.htm and *.html.
  TDataManager::UnregisterDocument(".XLS");
  EXPECT_EQ(TDataManager::GetFileTypes(), "*.kdx;*.csv;*.sdb;*.s3db;*.fdb;*.fb;*.mdb;*.accdb");
}

// This test does without the fixture because it needs a registry with nothing in it. The project
// type *.kdx is still listed, so it does not depend on registration. Lookups give false or -1, but
// creating a document raises an error.
TEST(DataManagerEmpty, FindsNothing) {
  TDataManager::UnInitialize();
  std::shared_ptr<IDocument> document;
  std::shared_ptr<IDocumentDialog> dialog;
  EXPECT_EQ(TDataManager::GetFileTypes(), "*.kdx");
  EXPECT_FALSE(TDataManager::IsDocumentRegistered("a.csv"));
  EXPECT_EQ(TDataManager::GetImageIdx("TDocCSV"), -1);
  EXPECT_FALSE(TDataManager::CreateDialog("postgres", dialog));
  EXPECT_THROW(TDataManager::CreateDocument("a.csv", document), Exception);
}

// A connection form that records what it is asked.
class TFakeForm : public IDocumentDialog, public ILoadingStatus, public IFormMessages {
public:
  // The flag belongs to the test and must outlive the form, since the destructor writes to it.
  explicit TFakeForm(bool* ADestroyed) : FDestroyed(ADestroyed) {}
  ~TFakeForm() override { *FDestroyed = true; }

  void SetDocument(std::shared_ptr<TDocument> ADocument) override { FDocument = ADocument; }
  std::shared_ptr<TDocument> GetDocument() const override { return FDocument; }
  // Returning the argument lets a test see that the value reached the form through its wrapper.
  bool Execute(bool AIsEditing) override { return AIsEditing; }
  bool ExecuteAndLoadEntity(const TovEntityBundle&) override { return false; }
  bool Relogin() override { return true; }
  void SetLoadingStepStatus(const QString& AStatus) override { Steps.append(AStatus); }
  void Dispatch(const TMessageWithValue& AMessage) override { Messages.push_back(AMessage); }

  QStringList Steps;
  std::vector<TMessageWithValue> Messages;

private:
  bool* FDestroyed;
  // The form owns its document. If the document owned the dialog in turn, neither would ever be
  // freed; the test below checks that it does not.
  std::shared_ptr<TDocument> FDocument;
};

TEST_F(DataManager, DialogOfADocumentDoesNotOutliveItsWrapper) {
  bool destroyed = false;
  TFakeForm* form = nullptr;
  // The factory captures local variables by reference, so it may run only while this test does. It
  // also keeps a plain pointer to the form, for reading what was recorded behind the wrapper.
  TDataManager::RegisterDialog("TDocCSV", {"TfmFake", [&] {
                                             auto made = std::make_unique<TFakeForm>(&destroyed);
                                             form = made.get();
                                             return made;
                                           }});
  std::shared_ptr<IDocument> document;
  ASSERT_TRUE(TDataManager::CreateDocument("a.csv", document));
  std::shared_ptr<IDocumentDialog> dialog;
  ASSERT_TRUE(TDataManager::CreateDialog(document, dialog));
  auto* csv = dynamic_cast<TDocCSV*>(document.get());
  EXPECT_EQ(dialog->GetDocument().get(), csv);
  EXPECT_TRUE(dialog->Execute(true));
  ASSERT_EQ(csv->Dialog(), dialog);

  // The message goes through the wrapper and arrives at Dispatch as number 1025 with the text as
  // its value.
  csv->Dialog()->SendMessage(ProgressMessageID, QStringLiteral("Loading deals"));
  ASSERT_EQ(form->Messages.size(), 1u);
  EXPECT_EQ(form->Messages[0].MsgID, 1025);
  EXPECT_EQ(form->Messages[0].Value.toString(), "Loading deals");
  csv->Dialog()->Status()->SetLoadingStepStatus("step 1");
  EXPECT_EQ(form->Steps, QStringList{"step 1"});

  // This releases the last owner, which destroys the form even though the document lives on. The
  // document's Dialog then gives null, not a dangling pointer, and form must not be used from here
  // on.
  dialog.reset();
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(csv->Dialog());
}

// A descendant of the CSV document with no dialog of its own.
class TDocCSVCopy : public TDocCSV {
public:
  QString ClassName() const override { return QStringLiteral("TDocCSVCopy"); }
};

TEST_F(DataManager, DialogsBelongToTheExactClass) {
  bool destroyed = false;
  TDataManager::RegisterDialog(
      "TDocCSV", {"TfmFake", [&] { return std::make_unique<TFakeForm>(&destroyed); }});
  std::shared_ptr<IDocumentDialog> dialog;
  // The copy inherits from TDocCSV but reports another class name, so the dialog registered for
  // TDocCSV is not offered. A null document also gives false.
  EXPECT_FALSE(TDataManager::CreateDialog(std::make_shared<TDocCSVCopy>(), dialog));
  EXPECT_FALSE(TDataManager::CreateDialog(std::shared_ptr<IDocument>(), dialog));
  EXPECT_FALSE(dialog);
}

// A server kind with a dialog, to create both by define name.
class TFakeServer : public TDocument {
public:
  QString ClassName() const override { return QStringLiteral("TFakeServer"); }
  bool GetIsFile() const override { return false; }
};

TEST_F(DataManager, DialogOfANewDocumentByDefineNameInAnyCase) {
  bool destroyed = false;
  // The name is registered in mixed case and looked up below as FAKESRV, fakesrv and FakeSrv.
  TDataManager::RegisterDocument("FakeSrv", "Fake server",
                                 {"TFakeServer", [] { return std::make_shared<TFakeServer>(); }},
                                 TSourceType::ServerData);
  TDataManager::RegisterDialog(
      "TFakeServer", {"TfmFake", [&] { return std::make_unique<TFakeForm>(&destroyed); }});
  std::shared_ptr<IDocumentDialog> dialog;
  // Given a name and no document, CreateDialog makes both and links them: the dialog holds the new
  // document, and the document finds its dialog.
  ASSERT_TRUE(TDataManager::CreateDialog("FAKESRV", dialog));
  const std::shared_ptr<TDocument> document = dialog->GetDocument();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->ClassName(), "TFakeServer");
  EXPECT_EQ(document->Dialog(), dialog);
  EXPECT_FALSE(TDataManager::CreateDialog("postgres", dialog)); // no dialog registered
  TKDXParams params;
  params.DefineDB = "fakesrv";
  EXPECT_EQ(TDataManager::ConnectToServer(params)->ClassName(), "TFakeServer");
  EXPECT_EQ(TDataManager::CreateDataBaseClient("FakeSrv")->ClassName(), "TFakeServer");
  // The kind was registered as ServerData, so asking for it as a web client gives null.
  EXPECT_FALSE(TDataManager::CreateWebDataClient("FakeSrv"));
}

class TRecordingOpenDialog : public IOpenFileDialog {
public:
  QString GetOpenFileName(const QString& AFilter, const QString& ADefaultSuffix,
                          const QString& AInitialDir) override {
    Filter = AFilter;
    Suffix = ADefaultSuffix;
    Folder = AInitialDir;
    return Answer;
  }
  // Answer starts empty, which stands for a dialog closed without a choice.
  QString Answer, Filter, Suffix, Folder;
};

TEST_F(DataManager, OpenDialogsShowTheFiltersInQtSyntax) {
  auto dialog = std::make_shared<TRecordingOpenDialog>();
  // The open dialog is shared by the whole program; the previous one is kept so that the end of
  // the test can put it back.
  const std::shared_ptr<IOpenFileDialog> previous = SetOpenFileDialog(dialog);
  QString fileName = "unchanged";
  TDescription excel;
  ASSERT_TRUE(TDataManager::GetDescriptionByClassName("TDocExcel", excel));
  // With no answer the result is false and fileName keeps its value. The filter is rewritten from
  // semicolons to the spaces Qt expects, and the default suffix is the first extension, without
  // its star and dot.
  EXPECT_FALSE(TDataManager::OpenDialog(fileName, excel, "/home/ann"));
  EXPECT_EQ(fileName, "unchanged");
  EXPECT_EQ(dialog->Filter, "Excel (*.xls *.xlsx *.xlsm)");
  EXPECT_EQ(dialog->Suffix, "xls");
  EXPECT_EQ(dialog->Folder, "/home/ann");

  dialog->Answer = "/home/ann/sales.csv";
  // Without a description the filters of all kinds are offered, joined by ";;" in place of the
  // bars.
  EXPECT_TRUE(TDataManager::OpenDialog(fileName, QString()));
  EXPECT_EQ(fileName, "/home/ann/sales.csv");
  EXPECT_TRUE(dialog->Filter.startsWith("AllFiles (*.kdx *.csv *.xls"));
  EXPECT_TRUE(
      dialog->Filter.contains(";;Talwaris (*.kdx);;CSV (*.csv);;Excel (*.xls *.xlsx *.xlsm)"))
      << dialog->Filter.toStdString();
  SetOpenFileDialog(previous);
}

TEST_F(DataManager, NoOpenDialogChoosesNothing) {
  // With no dialog installed, OpenDialog must return false and not call through the null pointer.
  const std::shared_ptr<IOpenFileDialog> previous = SetOpenFileDialog(nullptr);
  QString fileName;
  EXPECT_FALSE(TDataManager::OpenDialog(fileName, QString()));
  SetOpenFileDialog(previous);
}

} // namespace
