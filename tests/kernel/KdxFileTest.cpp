/*
 * Loads and saves whole projects through files, byte arrays and text, and checks what ends up in
 * the model and in the XML. The fixtures minimal.kdx and rich.kdx supply the input, and files
 * written by a test go to a temporary directory of its own. Tests of refused input take a snapshot
 * of the saved tree first and compare it after the failure, since a load must either replace the
 * model's contents or leave them alone. The last tests cover the model's shortcuts and the shared
 * ownership of its elements.
 */
#include "FileSizeLimit.h"
#include "KDXKdxFile.h"
#include "KdxTestSupport.h"
#include "TestSupport.h"
#include "ovConstants.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>

namespace {

// The map is sorted by name, so comparing two of them ignores the order of attributes in the
// document. It also makes the comparison exact: an unexpected extra attribute fails as well as a
// missing one.
QMap<QString, QString> Attributes(const QDomElement& element) {
  QMap<QString, QString> result;
  const QDomNamedNodeMap map = element.attributes();
  for (int i = 0; i < map.count(); ++i)
    result.insert(map.item(i).toAttr().name(), map.item(i).toAttr().value());
  return result;
}

// Each test gets a new fixture object and with it an empty directory, which is removed with its
// contents at the end of the test.
class KdxFileTest : public ::testing::Test {
protected:
  // Only joins the path. The file need not exist, which the tests for missing files and folders
  // rely on.
  QString TempFile(const QString& name) const { return FDir.filePath(name); }

  QTemporaryDir FDir;
};

TEST_F(KdxFileTest, NewModelSavedAtOnceHasOnlyTheListedElementsAndAttributes) {
  const QByteArray text = TKDXKdxFile().AsText().toUtf8();
  // The text is lowered first, so the spelling of the encoding name, UTF-8 or utf-8, does not
  // matter.
  EXPECT_TRUE(text.toLower().startsWith(R"(<?xml version="1.0" encoding="utf-8"?>)"))
      << text.left(60).data();

  const QDomElement root = ParsedRoot(text);
  EXPECT_EQ(root.tagName(), "KdxFile");
  // Only the version appears. A model that was not loaded writes no IsFromFile attribute, while a
  // loaded one writes it as "True".
  EXPECT_EQ(Attributes(root), (QMap<QString, QString>{{"KdxVersion", "0"}}));
  EXPECT_EQ(ChildNames(root), (QStringList{"Kernel", "Report", "Project", "EMail"}));

  // Numbers are written even when they are 0, but unset texts such as Money leave no attribute.
  const QDomElement kernel = root.firstChildElement("Kernel");
  EXPECT_EQ(Attributes(kernel),
            (QMap<QString, QString>{
                {"GridWidth", "0"}, {"ScoringBaseProbability", "0"}, {"ScoringBaseSum", "0"}}));
  // These three parts are written even though they hold nothing, so each shows up as a bare
  // element.
  EXPECT_EQ(ChildNames(kernel), (QStringList{"FormatSettings", "Code", "Rating"}));
  for (const char* name : {"FormatSettings", "Code", "Rating"}) {
    const QDomElement part = kernel.firstChildElement(name);
    EXPECT_TRUE(part.attributes().isEmpty()) << name;
    EXPECT_FALSE(part.hasChildNodes()) << name;
  }

  // Enumerations are stored by name, and those of the project appear even at their initial values.
  const std::pair<const char*, QMap<QString, QString>> others[] = {
      {"Report", {{"Sort", "0"}}},
      {"Project", {{"PeriodFast", "Custom"}, {"ComparePeriod", "NoCompare"}}},
      {"EMail", {{"Port", "0"}}}};
  for (const auto& [name, attributes] : others) {
    const QDomElement element = root.firstChildElement(name);
    EXPECT_EQ(Attributes(element), attributes) << name;
    EXPECT_FALSE(element.hasChildNodes()) << name;
  }
}

TEST_F(KdxFileTest, MinimalProjectLoads) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("minimal.kdx"));

  EXPECT_EQ(model.KdxVersion, 43);
  EXPECT_FALSE(model.Converted);
  EXPECT_TRUE(model.IsFromFile);
  EXPECT_EQ(model.FileName(), KdxFixture("minimal.kdx"));
  EXPECT_EQ(model.XMLNode().tagName(), "KdxFile");
  // The pointer is asserted, not just expected, because the next lines dereference it and a null
  // would end the whole test program.
  ASSERT_NE(model.Params(), nullptr);
  EXPECT_EQ(model.Params()->DefinedName, "Sales.csv");
  EXPECT_EQ(model.Params()->ReportType, TReportType::rtStandart);
  EXPECT_EQ(Names(*model.Views()), QStringList{"Automatic"});
  EXPECT_EQ(model.Views()->ActiveView, "Automatic");
  // Absent elements keep what the constructor made.
  EXPECT_EQ(model.EMail()->Port, 0);
  EXPECT_TRUE(model.Filters()->IsEmpty());

  // Loading sets IsFromFile, and the flag then goes into the saved XML next to the version that
  // was read.
  const QDomElement saved = ParsedRoot(model.AsText().toUtf8());
  EXPECT_EQ(saved.attribute("IsFromFile"), "True");
  EXPECT_EQ(saved.attribute("KdxVersion"), "43");
}

TEST_F(KdxFileTest, RichProjectReadsEveryPart) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));

  EXPECT_EQ(model.Comment, "Sales of the northern branch");
  EXPECT_EQ(model.AppVersion, "2.4.1");

  const TKDXParams& params = *model.Params();
  EXPECT_EQ(params.ReportType, TReportType::rtCustom);
  // Line breaks and the characters < and > in a query have to come through the XML unchanged, as
  // the query text depends on them.
  EXPECT_TRUE(params.SQL.contains("\nFROM DEALS d\n"));
  EXPECT_TRUE(params.SQL.contains("< 100000 AND d.STAGE_ID <> 'LOSE'"));
  EXPECT_EQ(Names(*model.UserFields()), (QStringList{"UF_CRM_SOURCE", "UF_CRM_BONUS"}));
  EXPECT_TRUE(model.UserFields()->Elements(1)->IsMultiple);

  const TKDXCN& manager = *model.ColumnsList()->ElementsByName("Manager");
  EXPECT_FLOAT_EQ(manager.Width, 120.5f);
  EXPECT_EQ(Names(*manager.Segms()), (QStringList{"Anna", "Boris"}));
  EXPECT_EQ(model.ColumnsList()->ElementsByName("Date")->PeriodClustersType,
            TPeriodClustersType::Months);
  EXPECT_TRUE(model.DataColumns()->IsReverse);
  EXPECT_EQ(model.DataColumns()->SortInd, 2);

  const TKDXKernel& kernel = *model.Kernel();
  EXPECT_EQ(kernel.Money, "Amount");
  EXPECT_DOUBLE_EQ(kernel.ScoringBaseSum, 1500.75);
  EXPECT_EQ(kernel.GridWidth, 240);
  EXPECT_EQ(kernel.FormatSettings()->CurrencyString, "€");
  EXPECT_EQ(kernel.Rating()->NameRating(), "CORVEXSCORINGDEAL");

  const TKDXFilter& big = *model.Filters()->GetByName("Big deals");
  // A wrong count stops the test here, before the indexes below reach for elements that are not
  // there.
  ASSERT_EQ(big.Parameters()->Count(), 4);
  EXPECT_EQ(big.Parameters()->Elements(0)->Condition, TCondition::MoreOrEqual);
  EXPECT_DOUBLE_EQ(big.Parameters()->Elements(0)->Value, 1000.5);
  EXPECT_EQ(Names(*big.Parameters()->Elements(1)->Segments()), (QStringList{"Anna", "Boris"}));
  EXPECT_EQ(big.Parameters()->Elements(3)->ValueDate, TValueDate::EndTime);
  EXPECT_EQ(big.Scoring()->Aim, TAim::Aim);
  EXPECT_EQ(big.Scoring()->Points, 3);
  EXPECT_EQ(model.Filters()->GetByName("Moscow")->InheritsFilter, "Big deals");

  const TKDXCustomRatios& ratios = *model.Code()->CustomRatios();
  EXPECT_TRUE(ratios.AutoAdded);
  ASSERT_EQ(ratios.Count(), 3);
  // A value that is not set reads as the no-value marker, so it can be told apart from a real 0.
  EXPECT_EQ(ratios.Elements(0)->Value1, NoValueFloat);
  EXPECT_DOUBLE_EQ(ratios.Elements(1)->Value2, -3);
  EXPECT_EQ(ratios.Elements(1)->Func, TRatioFunc::Percent);
  const TKDXCaseIF& cases = *ratios.Elements(2)->CaseIF();
  ASSERT_EQ(cases.Count(), 3);
  EXPECT_DOUBLE_EQ(cases.Elements(1)->ifValue, 100.5);
  EXPECT_EQ(cases.Elements(1)->Evaluation, TEvaluation::Good);
  // The last case has no evaluation and reads as None, next to one that reads as Good.
  EXPECT_EQ(cases.Elements(2)->Evaluation, TEvaluation::None);

  const TKDXPlan& plan = *model.Code()->Plan();
  EXPECT_DOUBLE_EQ(plan.Total, 10000);
  EXPECT_EQ(plan.Parameter, "Manager");
  EXPECT_DOUBLE_EQ(plan.Elements(0)->Value5, -1);
  const TKDXPlanParam& planParam = *model.Code()->Plans()->ElementsByName("Manager");
  EXPECT_EQ(Names(*planParam.PlanRatios()), (QStringList{"Sum", "Count"}));
  // The lookup goes down four levels, from the plan parameter to its segment, that segment's
  // values and the first value, so one number proves that the nesting is read.
  EXPECT_DOUBLE_EQ(
      planParam.PlanSegments()->ElementsByName("Default")->PlanValues()->Elements(0)->Value, 150.5);

  EXPECT_EQ(model.Sort(), 2);
  EXPECT_EQ(model.Report()->SQL, "SELECT * FROM DEALS\nWHERE ID > 0");

  const TKDXView& sales = *model.Views()->GetByName("Sales");
  EXPECT_EQ(sales.DrawChartStyle, TChartStyle::Bar);
  EXPECT_EQ(sales.ChartTimePeriod, TBarType::Month);
  EXPECT_EQ(sales.Tables()->Elements(0)->Columns()->Elements(0)->Header, "Sum, €");
  EXPECT_EQ(sales.RatioViews()->Elements(1)->SortInRatio, -1);
  EXPECT_EQ(sales.Cluster()->Parameter, "Manager");
  const TKDXTrigger& trigger = *sales.Trigger();
  EXPECT_TRUE(trigger.UseTrigger);
  EXPECT_EQ(trigger.Condition, TCondition::Less);
  EXPECT_DOUBLE_EQ(trigger.TotalValue, 1000.5);
  EXPECT_EQ(trigger.ShowType, TRobotShowType::All);
  EXPECT_TRUE(sales.Conversion()->IsConversion);

  EXPECT_EQ(model.Project()->PeriodFast, TPeriodFast::Month);
  EXPECT_EQ(model.Project()->ComparePeriod, TComparePeriod::Previous);
  EXPECT_EQ(Names(*model.Project()->SubProjects()), QStringList{"Other.kdx"});
  EXPECT_EQ(model.EMail()->Host, "smtp.example.com");
  EXPECT_EQ(model.EMail()->Port, 465);
}

TEST_F(KdxFileTest, AfterLoadAutomaticIsTheFirstAndActiveViewAndStandardIsGone) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));

  EXPECT_EQ(Names(*model.Views()), (QStringList{"Automatic", "Sales", "Trend"}));
  EXPECT_EQ(model.Views()->ActiveView, "Automatic");
  // View() must find the view that loading has already put in place. The count after the call
  // shows that it did not add another one.
  EXPECT_EQ(model.View(), model.Views()->Elements(0));
  EXPECT_EQ(model.Views()->Count(), 3);
}

TEST_F(KdxFileTest, TheStandardViewIsRecognisedInTheUsersLanguage) {
  // Exchanges the global strings for a fresh set and keeps the old ones, so that only the name of
  // the standard view is set for this test.
  const TGlobalStrings english = std::exchange(GlobalStrings, TGlobalStrings());
  GlobalStrings.Standard = QStringLiteral("Стандарт");
  const QByteArray text = R"(<KdxFile KdxVersion="43"><Views>
    <View Name="Standard"/><View Name="Стандарт"/><View Name="Automatic"/></Views></KdxFile>)";
  WriteBytes(TempFile("views.kdx"), text);
  TKDXKdxFile model;
  // An exception from the load is caught by the macro, so the line below still runs and the
  // changed strings do not leak into other tests.
  EXPECT_NO_THROW(model.LoadFromFile(TempFile("views.kdx")));
  GlobalStrings = english;

  // The view that goes is the one whose name equals the current global string. The view literally
  // called "Standard" is an ordinary view here and stays, and the existing "Automatic" keeps its
  // place behind it without being duplicated.
  EXPECT_EQ(Names(*model.Views()), (QStringList{"Standard", "Automatic"}));
}

TEST_F(KdxFileTest, RichProjectLoadSaveLoadGivesAnIdenticalTree) {
  TKDXKdxFile first;
  first.LoadFromFile(KdxFixture("rich.kdx"));
  first.SaveToFile(TempFile("first.kdx"));

  TKDXKdxFile second;
  second.LoadFromFile(TempFile("first.kdx"));
  second.SaveToFile(TempFile("second.kdx"));

  // The two saved files are compared with each other and not with the fixture, because loading
  // itself changes the tree: it sets IsFromFile and arranges the views. After one pass the result
  // has to be stable.
  const QDomElement firstTree = ParsedRoot(ReadBytes(TempFile("first.kdx")));
  const QDomElement secondTree = ParsedRoot(ReadBytes(TempFile("second.kdx")));
  EXPECT_EQ(CanonicalTree(firstTree), CanonicalTree(secondTree));
  EXPECT_EQ(firstTree.attribute("IsFromFile"), "True");
  // The file's view order is kept behind the view made at the front.
  EXPECT_EQ(ChildNames(firstTree.firstChildElement("Views")),
            (QStringList{"View", "View", "View"}));
}

TEST_F(KdxFileTest, ReadingTwiceNeverDuplicatesListItems) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));
  // The second load goes into a model that is already filled. Lists must be replaced and not
  // appended to, so the counts equal those of a single load: 2 filters and not 4.
  model.LoadFromFile(KdxFixture("rich.kdx"));

  EXPECT_EQ(model.Filters()->Count(), 2);
  EXPECT_EQ(model.Code()->CustomRatios()->Count(), 3);
  EXPECT_EQ(model.Views()->Count(), 3);
  EXPECT_EQ(model.ColumnsList()->Count(), 3);
}

TEST_F(KdxFileTest, AFailedLoadLeavesTheModelUntouched) {
  // The inputs fail at different stages: this one is not well-formed, since its elements are never
  // closed.
  WriteBytes(TempFile("broken.kdx"), R"(<KdxFile KdxVersion="43"><Kernel>)");
  // This one is well-formed and fails only when "abc" is converted to a number. Its view "Partial"
  // must not show up in the model afterwards.
  WriteBytes(TempFile("badnumber.kdx"), R"(<KdxFile KdxVersion="43">
    <Kernel GridWidth="abc"/><Views><View Name="Partial"/></Views></KdxFile>)");
  // A document type that declares an external entity makes the load fail as a whole.
  WriteBytes(TempFile("doctype.kdx"), R"(<?xml version="1.0"?>
    <!DOCTYPE KdxFile [<!ENTITY x SYSTEM "file:///etc/passwd">]><KdxFile AppVersion="&x;"/>)");

  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));
  const std::string before = SavedTree(model);

  // The same model goes through all four failures, so each load starts from what the previous one
  // left. The file name has to stay that of the last successful load, too.
  for (const QString& name : {TempFile("broken.kdx"), TempFile("badnumber.kdx"),
                              TempFile("doctype.kdx"), TempFile("missing.kdx")}) {
    EXPECT_THROW(model.LoadFromFile(name), Exception) << name.toStdString();
    EXPECT_EQ(SavedTree(model), before) << name.toStdString();
    EXPECT_EQ(model.FileName(), KdxFixture("rich.kdx"));
  }
  // A bad number is reported with the more specific conversion error, which callers can tell apart
  // from other load failures.
  EXPECT_THROW(model.LoadFromFile(TempFile("badnumber.kdx")), EConvertError);
}

TEST_F(KdxFileTest, OnlyARegularFileIsReadAndAFifoOrDeviceIsRefusedAtOnce) {
  const QString fifo = TempFile("pipe.kdx");
  // Opening a pipe for reading normally waits until something opens it for writing, and nothing
  // here ever does. A load that simply opened the file would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = TempFile("zero.kdx");
  // A symbolic link to a device that never reaches its end. The kind of file has to be judged by
  // the link's target, while the message still gives the name that was passed in.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  ASSERT_TRUE(QDir().mkdir(TempFile("folder.kdx")));
  auto model = std::make_shared<TKDXKdxFile>();
  model->LoadFromFile(KdxFixture("rich.kdx"));
  const std::string before = SavedTree(*model);
  for (const QString& name : {fifo, zero, TempFile("folder.kdx"), QStringLiteral("/dev/zero")}) {
    SCOPED_TRACE(name.toStdString());
    // The lambda holds the model and the name by value, so both stay alive as long as the lambda
    // does, even if the load outlasts this scope. An empty result means that the load did not
    // finish within 10 seconds.
    const std::optional<QString> message =
        MessageWithin(std::chrono::seconds(10), [model, name] { model->LoadFromFile(name); });
    ASSERT_TRUE(message) << "still reading after 10 s";
    EXPECT_EQ(*message, QStringLiteral("Cannot read file \"%1\": not a regular file").arg(name));
    EXPECT_EQ(SavedTree(*model), before);
  }
}

TEST_F(KdxFileTest, ADocumentBeyondTheXmlLimitsIsRefusedBeforeParsing) {
  const TXmlLimits limits;
  QByteArray crowded = "<KdxFile KdxVersion=\"43\"><Kernel";
  // The loop includes the limit itself, so the element gets exactly one attribute too many. The
  // number in each name keeps the names distinct, as XML forbids repeating an attribute.
  for (int i = 0; i <= limits.MaxAttributes; ++i)
    crowded += " A" + QByteArray::number(i) + "=\"1\"";
  crowded += "/></KdxFile>";
  const struct {
    const char* Name;
    QByteArray Bytes;
    QString Message;
  } cases[] = {
      {"deep.kdx",
       "<KdxFile KdxVersion=\"43\">\n" + QByteArray("<Kernel>").repeated(limits.MaxDepth) +
           QByteArray("</Kernel>").repeated(limits.MaxDepth) + "</KdxFile>",
       QStringLiteral("XML document refused at line 2: elements are nested deeper than the "
                      "limit of %1 levels")
           .arg(limits.MaxDepth)},
      {"crowded.kdx", crowded,
       QStringLiteral("XML document refused at line 1: an element has more than the limit of "
                      "%1 attributes")
           .arg(limits.MaxAttributes)},
  };
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("rich.kdx"));
  const std::string before = SavedTree(model);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(TempFile(c.Name), c.Bytes);
    // Both ways of loading must refuse the document with the same message, and the model keeps its
    // tree and file name through both.
    EXPECT_EQ(MessageOf([&] { model.LoadFromFile(TempFile(c.Name)); }), c.Message);
    EXPECT_EQ(MessageOf([&] { model.LoadFromBytes(c.Bytes); }), c.Message);
    EXPECT_EQ(SavedTree(model), before);
    EXPECT_EQ(model.FileName(), KdxFixture("rich.kdx"));
  }
}

TEST_F(KdxFileTest, TheBytesOfAFileLoadAsTheFileDoes) {
  TKDXKdxFile fromFile;
  fromFile.LoadFromFile(KdxFixture("rich.kdx"));
  TKDXKdxFile fromBytes;
  fromBytes.LoadFromBytes(ReadBytes(KdxFixture("rich.kdx")));
  EXPECT_EQ(SavedTree(fromBytes), SavedTree(fromFile));
  // Bytes carry no file name, so the model has none, although its contents match those loaded from
  // the file.
  EXPECT_TRUE(fromBytes.FileName().isEmpty());
}

TEST_F(KdxFileTest, AFileWithAByteOrderMarkLoads) {
  // Puts the three bytes of the UTF-8 mark in front of an otherwise unchanged file; they must not
  // be taken for text before the XML declaration.
  WriteBytes(TempFile("bom.kdx"), "\xEF\xBB\xBF" + ReadBytes(KdxFixture("minimal.kdx")));
  TKDXKdxFile model;
  model.LoadFromFile(TempFile("bom.kdx"));
  EXPECT_EQ(model.Params()->DefinedName, "Sales.csv");
}

TEST_F(KdxFileTest, AFailedSaveLeavesThePreviousFileWholeAndReportsTheFailure) {
  const QString fileName = TempFile("project.kdx");
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("minimal.kdx"));
  model.SaveToFile(fileName);
  const QByteArray previous = ReadBytes(fileName);

  model.LoadFromFile(KdxFixture("rich.kdx"));
  {
    // Files may now grow only to the size of the small project saved before, so writing the larger
    // rich one fails part way. The block ends the limit before the results are read.
    const TFileSizeLimit limit(rlim_t(previous.size()));
    EXPECT_THROW(model.SaveToFile(fileName), Exception);
    EXPECT_THROW(model.AsText(fileName), Exception);
  }
  EXPECT_EQ(ReadBytes(fileName), previous);
  // The directory holds nothing but the project, so a failed save must not leave a partly written
  // file behind either.
  EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files), QStringList{"project.kdx"});

  // Saving does not create missing folders; it reports the failure.
  EXPECT_THROW(model.SaveToFile(TempFile("missing/project.kdx")), Exception);
}

TEST_F(KdxFileTest, AsTextWithAFileNameWritesTheSameText) {
  TKDXKdxFile model;
  model.LoadFromFile(KdxFixture("minimal.kdx"));
  const QString text = model.AsText(TempFile("copy.kdx"));
  // The text returned and the bytes on disk are the same document, written as UTF-8.
  EXPECT_EQ(QString::fromUtf8(ReadBytes(TempFile("copy.kdx"))), text);
  EXPECT_TRUE(text.contains("\n  <DataSources>\n    <Source>\n")) << text.toStdString();
}

TEST_F(KdxFileTest, ShortcutsAnswerNoneWhenALinkIsMissing) {
  TKDXKdxFile model;
  // A new model has no data source, and Params and UserFields are reached through it, so all three
  // answer null.
  EXPECT_EQ(model.Source(), nullptr);
  EXPECT_EQ(model.Params(), nullptr);
  EXPECT_EQ(model.UserFields(), nullptr);
  // The shortcut leads to the same object as the long way through the kernel and its code.
  EXPECT_EQ(model.Filters(), model.Kernel()->Code()->Filters());
  EXPECT_EQ(model.FileName(), "");

  model.SetReport(nullptr);
  // Without a kernel the chain to Code and Filters breaks at its first link. The shortcuts then
  // answer null, and Sort answers 0, instead of following a null pointer.
  model.SetKernel(nullptr);
  EXPECT_EQ(model.Sort(), 0);
  EXPECT_EQ(model.Code(), nullptr);
  EXPECT_EQ(model.Filters(), nullptr);
}

TEST_F(KdxFileTest, SharedElementsLiveWhileSomethingHoldsThem) {
  // Held by pointer so that the project can be destroyed by hand before the final checks.
  auto project = std::make_unique<TKDXKdxFile>();
  std::shared_ptr<TKDXRatio> ratio;
  std::shared_ptr<TKDXTrigger> trigger;
  {
    TKDXKdxFile reportTemplate;
    reportTemplate.LoadFromFile(KdxFixture("rich.kdx"));
    // The kernel and the views now belong to both models. The template is destroyed at the end of
    // the block, and the project keeps them alive.
    project->SetKernel(reportTemplate.Kernel());
    project->SetViews(reportTemplate.Views());
    ratio = reportTemplate.Code()->CustomRatios()->Elements(2);
    trigger = reportTemplate.Views()->GetByName("Sales")->Trigger();
  }
  // The project holds the same ratio object as the local pointer, so setting the kernel shares it
  // and does not copy it.
  EXPECT_EQ(project->Code()->CustomRatios()->Elements(2), ratio);

  // Reading another file replaces the model's elements; what others hold stays alive.
  project->LoadFromFile(KdxFixture("minimal.kdx"));
  // Both models are gone now, and the local pointers alone keep the ratio and the trigger. The
  // ratio in turn holds its list of cases.
  project.reset();
  EXPECT_EQ(ratio->Name, "Grade");
  EXPECT_EQ(ratio->CaseIF()->Count(), 3);
  EXPECT_EQ(trigger->Ratio, "Sum");
}

} // namespace
