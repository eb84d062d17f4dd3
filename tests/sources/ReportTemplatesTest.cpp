/*
 * Exercises the report template lists of a document against real .rlt files on disk. A test writes
 * small XML templates into the session's folder, has the list filled from that folder or adds user
 * reports by hand, then compares names, positions and counts. The current report depends on two
 * pieces of shared state: the index set on the template object and the report type held in the
 * document's parameters. The last template and the user reports travel through the settings, so
 * those tests write with one call and read back with another.
 */
#include "CrmReportTemplates.h"

#include "SourceTestDoubles.h"
#include "TemporarySettings.h"
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovDataSourceOnline.h"
#include "ovDbgReports.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Each arg call fills all places of the lowest marker left, so AName lands in Name, Description,
// Help and HelpRu at once. A name that itself held %2 or %3 would be altered by the later calls.
QByteArray Template(const QString& AName, int ASort, bool AIsDebug = false) {
  // The declaration has to be the very first text of the file, so the raw string starts right at
  // it, with no line break before.
  return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<KdxFile KdxVersion="43">
  <Report Name="%1" Sort="%2" Description="About %1" Help="Help %1" HelpRu="Справка %1" IsDebug="%3" ItemFontBold="True">
    <SQL>SELECT * FROM DEALS</SQL>
  </Report>
</KdxFile>
)")
      .arg(AName)
      .arg(ASort)
      .arg(AIsDebug ? "True" : "False")
      .toUtf8();
}

// GoogleTest builds a new fixture for each test, so lists and indexes filled by one test do not
// reach the next.
class ReportTemplates : public testing::Test {
protected:
  // mkpath also creates missing parent folders and succeeds when the folder is already there.
  ReportTemplates() { QDir().mkpath(Folder()); }

  QString Folder() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
           QStringLiteral("/Corvex/Templates/TestCrm");
  }
  QString Write(const QString& AFileName, const QByteArray& ABytes) const {
    const QString path = Folder() + u'/' + AFileName;
    WriteBytes(path, ABytes);
    return path;
  }
  // Names come in the order of enumeration, so comparing the result checks both content and order.
  QStringList Names(TReportType AType) const {
    QStringList names;
    FTemplates.EnumTemplates(AType, [&](TRLTReport& r) { names << r.Name(); });
    return names;
  }
  QString LastTemplate() const {
    return FSettings->Ini().value("Sessions/TestCrm/LastTemplate").toString();
  }

  // FTemplates is built from the two members above it, so it must stay declared last: it is then
  // constructed after them and destroyed before them.
  TTemporarySettings FSettings;
  TTestOnlineDocument FDocument{"TTestCrm"};
  TCrmReportTemplates FTemplates{FDocument, *FSettings};
};

TEST_F(ReportTemplates, TheStandardListIsSortedWithoutDebugTemplates) {
  Write("b.rlt", Template("Second", 2));
  Write("a.rlt", Template("First", 1));
  Write("c.rlt", Template("Third", 3));
  // Sort 0 would put this one ahead of First if the debug flag were ignored; the nested template
  // has 0 for the same effect.
  Write("d.rlt", Template("Debug", 0, true));
  Write("notes.txt", "not a template");
  QDir().mkpath(Folder() + "/nested");
  WriteBytes(Folder() + "/nested/e.rlt", Template("Nested", 0));

  FTemplates.DoFillTemplates("TestCrm");
  EXPECT_EQ(Names(TReportType::rtStandart), (QStringList{"First", "Second", "Third"}));
  EXPECT_EQ(FTemplates.GetTemplateCount(), 3);

  const TRLTReport& first = *FTemplates.Templates().Item(0);
  EXPECT_EQ(first.Description(), "About First");
  EXPECT_EQ(first.SQL(), "SELECT * FROM DEALS");
  EXPECT_EQ(first.Help(), "Help First");
  EXPECT_EQ(first.HelpRu(), "Справка First");
  EXPECT_TRUE(first.ItemFontBold());
  EXPECT_FALSE(first.IsDebug());
  EXPECT_TRUE(first.IsFromFile);

  // Filling again replaces the list: a folder that does not exist takes the count from 3 to 0.
  FTemplates.DoFillTemplates("Missing");
  EXPECT_EQ(FTemplates.GetTemplateCount(), 0);
}

TEST_F(ReportTemplates, TemplatesOfEqualSortKeepTheOrderOfTheirFileNames) {
  // Enough templates for a sort that is not stable to reorder them.
  QStringList first, second;
  for (int i = 0; i < 40; ++i) {
    // 17 and 40 share no factor, so n takes every value from 0 to 39 once, in the order 0, 17, 34,
    // 11 and so on. Files are thus not created in the order of their names.
    const int n = (i * 17) % 40;
    // Padding to two digits makes text order equal number order: t02 comes before t10.
    const QString name = QStringLiteral("t%1").arg(n, 2, 10, QChar(u'0'));
    const int sort = n % 3 == 0 ? 1 : 5;
    Write(name + ".rlt", Template(name, sort));
  }
  // Multiples of 3 have sort 1 and precede the rest with sort 5; within each group the names
  // ascend.
  for (int n = 0; n < 40; ++n)
    (n % 3 == 0 ? first : second) << QStringLiteral("t%1").arg(n, 2, 10, QChar(u'0'));
  FTemplates.DoFillTemplates("TestCrm");
  EXPECT_EQ(Names(TReportType::rtStandart), first + second);
}

TEST_F(ReportTemplates, AnUnreadableTemplateIsSkippedAndLogged) {
  // Declared before the log, so the folder is removed only after the log object's pointer is
  // released.
  QTemporaryDir logFolder;
  const auto log = TOvLog::Initialize(logFolder.path());
  Write("a.rlt", Template("First", 1));
  // The XML breaks off inside a tag, so parsing fails; the files on either side of it must still
  // load.
  Write("broken.rlt", "<KdxFile KdxVersion=\"43\"><Report");
  Write("c.rlt", Template("Third", 3));

  FTemplates.DoFillTemplates("TestCrm");
  EXPECT_EQ(Names(TReportType::rtStandart), (QStringList{"First", "Third"}));
  const QString logged = QString::fromUtf8(FileBytes(log->LogFilePath()));
  EXPECT_TRUE(logged.contains("broken.rlt")) << logged.toStdString();
  EXPECT_TRUE(logged.contains(" warn ")) << logged.toStdString();
}

TEST_F(ReportTemplates, TheLastTemplateIsFoundInAnyLetterCaseAndTheFirstIsNeverStored) {
  Write("Deals.rlt", Template("Deals", 1));
  const QString leads = Write("Leads.rlt", Template("Leads", 2));
  FTemplates.DoFillTemplates("TestCrm");
  EXPECT_EQ(FTemplates.LastTemplateIndex(), 0);

  // The whole path is upper-cased, folders included, so the match cannot depend on the exact
  // spelling of the stored text.
  FSettings->Ini().setValue("Sessions/TestCrm/LastTemplate", leads.toUpper());
  EXPECT_EQ(FTemplates.LastTemplateIndex(), 1);
  FSettings->Ini().setValue("Sessions/TestCrm/LastTemplate", "/gone/Other.rlt");
  EXPECT_EQ(FTemplates.LastTemplateIndex(), 0);

  // Index 1 replaces the stored path. Index 0, and index 2 which is past the end of two templates,
  // both leave that path as it was.
  FTemplates.SetTemplateIndex(1);
  FTemplates.SaveLastTemplate();
  EXPECT_EQ(LastTemplate(), leads);
  FTemplates.SetTemplateIndex(0);
  FTemplates.SaveLastTemplate();
  EXPECT_EQ(LastTemplate(), leads);
  FTemplates.SetTemplateIndex(2);
  FTemplates.SaveLastTemplate();
  EXPECT_EQ(LastTemplate(), leads);
}

TEST_F(ReportTemplates, TheCurrentTemplateSharesTheDocumentsConnection) {
  Write("a.rlt", Template("First", 1));
  Write("b.rlt", Template("Second", 2));
  FTemplates.DoFillTemplates("TestCrm");
  FTemplates.Templates().Item(1)->HiddenTablePrefix = "DEALS";
  FTemplates.Templates().Item(1)->AliasIsFieldPath = true;

  // With two templates only 0 and 1 are valid; 2 is the first index past the end.
  for (const int index : {-1, 2, 7}) {
    FTemplates.SetTemplateIndex(index);
    EXPECT_FALSE(FTemplates.GetCurrentReport()) << index;
    EXPECT_EQ(FTemplates.GetTempalteFileName(), "") << index;
  }

  FTemplates.SetTemplateIndex(1);
  const auto current = FTemplates.GetCurrentReport();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->Name(), "Second");
  EXPECT_EQ(FTemplates.GetTempalteFileName(), Folder() + "/b.rlt");
  EXPECT_EQ(current->Params(), FDocument.Params());
  EXPECT_EQ(current->DataSources()->Count(), 1);
  EXPECT_TRUE(FDocument.GetDataObj().AliasIsFieldPath());
  EXPECT_EQ(FDocument.GetDataObj().HiddenTablePrefix(), "DEALS");

  // The index is still 1, but it now applies to the user reports, which are empty, so there is no
  // current report.
  FDocument.Params()->ReportType = TReportType::rtCustom;
  EXPECT_FALSE(FTemplates.GetCurrentReport());
  FTemplates.AddUserReport(FTemplates.Templates().Item(0));
  FTemplates.SetTemplateIndex(0);
  EXPECT_EQ(FTemplates.GetCurrentReport()->Name(), "First");
  // First never had the flag set, so fetching it must overwrite the true that Second left in the
  // data object.
  EXPECT_FALSE(FDocument.GetDataObj().AliasIsFieldPath());
}

TEST_F(ReportTemplates, UserReportsAreKeptOncePerFileAndReadBackInTheirOrder) {
  const QString a = Write("Mine.rlt", Template("Mine", 1));
  std::vector<QString> files;
  // Sort 0 is lower than the 1 of Mine, yet Mine stays in front: user reports keep the order in
  // which they were added.
  for (int i = 0; i < 12; ++i)
    files.push_back(
        Write(QStringLiteral("user%1.rlt").arg(i), Template(QStringLiteral("U%1").arg(i), 0)));

  const FormatSettings format = FSettings->FormatSet();
  EXPECT_EQ(FTemplates.AddUserReport(std::make_shared<TRLTReport>(a, format)), 0);
  // A second object for the same file gives the existing position 0 and adds nothing, hence 13
  // entries after the twelve files below.
  EXPECT_EQ(FTemplates.AddUserReport(std::make_shared<TRLTReport>(a, format)), 0);
  for (const QString& file : files)
    FTemplates.AddUserReport(std::make_shared<TRLTReport>(file, format));
  EXPECT_EQ(FTemplates.UserReports().Count(), 13);
  FTemplates.WriteUserReports("UserReports/TestCrm");

  // One stored file disappears and another becomes a debug template. Both drop out on reading,
  // leaving 11 of 13.
  QFile::remove(files[3]);
  WriteBytes(files[5], Template("Debug now", 0, true));
  // A separate object starts with no user reports, so what it lists must have come from the
  // settings.
  TCrmReportTemplates reread(FDocument, *FSettings);
  reread.ReadUserReports("UserReports/TestCrm");
  QStringList expected{"Mine"};
  for (int i = 0; i < 12; ++i)
    if (i != 3 && i != 5)
      expected << QStringLiteral("U%1").arg(i);
  QStringList names;
  reread.EnumTemplates(TReportType::rtCustom, [&](TRLTReport& r) { names << r.Name(); });
  EXPECT_EQ(names, expected);

  FTemplates.UserReports().Clear();
  FTemplates.WriteUserReports("UserReports/TestCrm");
  EXPECT_TRUE(FSettings->Ini().childKeys().filter("UserReports").isEmpty());
  // Reading once more neither drops nor repeats the 11 entries that reread already holds.
  reread.ReadUserReports("UserReports/TestCrm");
  EXPECT_EQ(reread.UserReports().Count(), 11);
}

TEST_F(ReportTemplates, UserReportsWhoseFileNamesDifferOnlyInLetterCaseAreOneEntry) {
  const FormatSettings format = FSettings->FormatSet();
  Write("Other.rlt", Template("Other", 1));
  // Taking position 0 with another report makes the expected 1 below a real position rather than a
  // default.
  FTemplates.AddUserReport(std::make_shared<TRLTReport>(Folder() + "/Other.rlt", format));
  const QString lower = Write("mine.rlt", Template("Mine", 1));
  // Where the file system ignores letter case this rewrites the same file, elsewhere it creates a
  // second one; the list must hold one entry either way.
  const QString upper = Write("MINE.rlt", Template("Mine", 1));
  EXPECT_EQ(FTemplates.AddUserReport(std::make_shared<TRLTReport>(lower, format)), 1);
  EXPECT_EQ(FTemplates.AddUserReport(std::make_shared<TRLTReport>(upper, format)), 1);
  EXPECT_EQ(FTemplates.UserReports().Count(), 2);
}

TEST_F(ReportTemplates, AUserReportIsOpenedFromTheFileTheUserPicks) {
  const QString file = Write("Picked.rlt", Template("Picked", 4));
  auto chosen = std::make_shared<TAnsweringOpenDialog>(file);
  // The dialog is replaced for the whole program, so the previous one is kept and put back at the
  // end.
  const auto previous = SetOpenFileDialog(chosen);
  const auto report = FTemplates.OpenUserReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->Name(), "Picked");
  EXPECT_TRUE(chosen->Filter.contains("*.rlt"));
  EXPECT_TRUE(chosen->Filter.startsWith(GlobalStrings.CorvexReports));

  // An empty file name stands for a cancelled dialog and yields no report.
  SetOpenFileDialog(std::make_shared<TAnsweringOpenDialog>(QString()));
  EXPECT_FALSE(FTemplates.OpenUserReport());
  SetOpenFileDialog(previous);
}

TEST_F(ReportTemplates, ListsWithoutFilesOrTypesEnumerateNothing) {
  int calls = 0;
  FTemplates.EnumTemplates(TReportType::rtSmart, [&](TRLTReport&) { ++calls; });
  // An empty callback is accepted here, with no template loaded.
  FTemplates.EnumTemplates(TReportType::rtStandart, {});
  EXPECT_EQ(calls, 0);
  // Positions start at 0, so -1 marks a file that could not be added.
  EXPECT_EQ(FTemplates.Templates().AddFromFile(Folder() + "/none.rlt", FSettings->FormatSet()), -1);
}

// Needs no fixture, as the report is built from format settings alone, without a file.
TEST(RLTReport, AnEmptyTemplateIsInTheProgramsCurrency) {
  FormatSettings format;
  format.CurrencyString = QStringLiteral("₽");
  TRLTReport report(format);
  EXPECT_EQ(report.Kernel()->FormatSettings()->CurrencyString, "₽");
  report.SetName("Renamed");
  EXPECT_EQ(report.Name(), "Renamed");
}

} // namespace
