/*
 * Checks how loading turns a version-42 project into version 43. The conversion rewrites the XML
 * tree and the typed properties show the result, so the tests look at both: XMLNode for moved,
 * renamed or removed elements, the properties for the values. Most tests read the stored
 * version-42 fixture; the ones that walk through numbers build short documents and pass them
 * through Load. The last two tests cover saving a converted project and leaving other versions
 * alone.
 */
#include "KDXKdxFile.h"
#include "KdxTestSupport.h"
#include "ovXmlSerializer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

class KdxConversionTest : public ::testing::Test {
protected:
  // A model read from a file with this text.
  TKDXKdxFile Load(const QByteArray& text) {
    // The name is the same for each call, so in a loop the next document replaces the previous
    // one.
    const QString fileName = FDir.filePath(QStringLiteral("project.kdx"));
    WriteBytes(fileName, text);
    TKDXKdxFile model;
    model.LoadFromFile(fileName);
    return model;
  }

  static TKDXKdxFile LoadFixture() {
    TKDXKdxFile model;
    model.LoadFromFile(KdxFixture("version42.kdx"));
    return model;
  }

  // Removes the directory and the files in it when the test's fixture object is destroyed.
  QTemporaryDir FDir;
};

TEST_F(KdxConversionTest, StampsTheVersionAndRenamesTheColumnList) {
  const TKDXKdxFile model = LoadFixture();
  EXPECT_EQ(model.KdxVersion, 43);
  EXPECT_TRUE(model.Converted);
  EXPECT_EQ(Names(*model.ColumnsList()), (QStringList{"Manager", "Date"}));
  EXPECT_TRUE(model.ColumnsList()->Elements(0)->Visible);
  EXPECT_EQ(model.ColumnsList()->Elements(1)->PeriodClustersType, TPeriodClustersType::Months);
  // The renamed element does not keep the old one's attributes.
  EXPECT_FALSE(model.XMLNode().firstChildElement("ColumnsList").hasAttribute("Count"));
  EXPECT_TRUE(model.XMLNode().firstChildElement("Columns").isNull());
}

TEST_F(KdxConversionTest, ProjectPeriodsByNumber) {
  const TKDXKdxFile model = LoadFixture();
  EXPECT_EQ(model.Project()->PeriodFast, TPeriodFast::Month);
  EXPECT_EQ(model.Project()->ComparePeriod, TComparePeriod::Previous);
  EXPECT_TRUE(model.Project()->IsCompare);
}

// One number is put into both attributes of a case. PeriodFast is empty where the number has no
// period name; ComparePeriod is the text that the attribute must hold after the conversion.
struct TPeriodCase {
  const char* Number;
  std::optional<TPeriodFast> PeriodFast;
  const char* ComparePeriod;
};

// The two attributes number their values differently: 3 is Month as a period but Week as a
// comparison, so they cannot share a table. Period names end at 5 and comparison names at 7.
TEST_F(KdxConversionTest, EveryPeriodAndComparisonNumber) {
  const TPeriodCase cases[] = {
      {"0", TPeriodFast::Custom, "NoCompare"},
      {"1", TPeriodFast::Day, "Previous"},
      {"2", TPeriodFast::Week, "Day"},
      {"3", TPeriodFast::Month, "Week"},
      {"4", TPeriodFast::Year, "Month"},
      {"5", TPeriodFast::All, "Year"},
      {"6", std::nullopt, "days28"},
      {"7", std::nullopt, "Custom"},
      {"8", std::nullopt, "8"},
      {"-1", std::nullopt, "-1"},
  };
  for (const TPeriodCase& c : cases) {
    SCOPED_TRACE(c.Number);
    const TKDXKdxFile model =
        Load(QByteArray(R"(<KdxFile KdxVersion="42"><Project Period=")") + c.Number +
             R"(" ComparePeriod=")" + c.Number + R"("/></KdxFile>)");
    const QDomElement project = model.XMLNode().firstChildElement("Project");
    EXPECT_EQ(project.attribute("ComparePeriod"), c.ComparePeriod);
    // The old Period attribute stays as it was; the name goes into a new PeriodFast attribute
    // beside it.
    EXPECT_EQ(project.attribute("Period"), c.Number);
    // A period number without a name adds no PeriodFast at all, whereas an unknown comparison
    // number stays in its attribute as digits.
    if (c.PeriodFast)
      EXPECT_EQ(model.Project()->PeriodFast, *c.PeriodFast);
    else
      EXPECT_FALSE(project.hasAttribute("PeriodFast"));
    // A number without a name reads as the constructor's value.
    EXPECT_EQ(model.Project()->ComparePeriod,
              EnumFromName<TComparePeriod>(QString::fromLatin1(c.ComparePeriod))
                  .value_or(TComparePeriod::NoCompare));
  }
}

// Chart periods have a numbering of their own, where 0 is Auto and 4 is Year. The first number
// past the end, 5, is left as it stands.
TEST_F(KdxConversionTest, ChartTimePeriodByNumber) {
  const std::pair<const char*, const char*> cases[] = {{"0", "Auto"},  {"1", "Day"},  {"2", "Week"},
                                                       {"3", "Month"}, {"4", "Year"}, {"5", "5"}};
  for (const auto& [number, name] : cases) {
    SCOPED_TRACE(number);
    const TKDXKdxFile model =
        Load(QByteArray(R"(<KdxFile KdxVersion="42"><Views><View Name="V" ChartTimePeriod=")") +
             number + R"("/></Views></KdxFile>)");
    EXPECT_EQ(
        model.XMLNode().firstChildElement("Views").firstChildElement().attribute("ChartTimePeriod"),
        name);
  }
}

// A number without a name is tolerated, but text that is no number ends the load with
// EConvertError. An empty attribute counts as such text, so ChartTimePeriod="" throws too.
TEST_F(KdxConversionTest, ANumericAttributeThatIsNotANumberFailsTheLoad) {
  for (const QByteArray& text :
       {QByteArray(R"(<KdxFile KdxVersion="42"><Project Period="Month"/></KdxFile>)"),
        QByteArray(R"(<KdxFile KdxVersion="42"><Project ComparePeriod="x"/></KdxFile>)"),
        QByteArray(
            R"(<KdxFile KdxVersion="42"><Views><View ChartTimePeriod=""/></Views></KdxFile>)")}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_THROW(Load(text), EConvertError);
  }
}

TEST_F(KdxConversionTest, FilterConditionsAreWrappedAndTheirSegmentsReversed) {
  const TKDXKdxFile model = LoadFixture();
  const TKDXFilter& managers = *model.Filters()->GetByName("Managers");
  EXPECT_TRUE(managers.Exclude);
  // The conditions keep their order while the segments inside a condition are turned round. The
  // test stops here on a mismatch, because the lines below read conditions by index.
  ASSERT_EQ(Names(*managers.Parameters()), (QStringList{"Manager", "Date"}));
  EXPECT_EQ(Names(*managers.Parameters()->Elements(0)->Segments()), (QStringList{"C", "B", "A"}));

  const TKDXParameter& begin = *managers.Parameters()->Elements(1);
  // The value of a condition ends up in one of two places. BeginTime goes to ValueDate and leaves
  // Value at 0; the 12.5 further down goes to Value and leaves ValueDate at None.
  EXPECT_EQ(begin.ValueDate, TValueDate::BeginTime);
  EXPECT_EQ(begin.Value, 0);
  EXPECT_EQ(begin.DateRange, TDateRange::ThisMonth);
  EXPECT_TRUE(begin.Segments()->IsEmpty());

  const TKDXParameters& periods = *model.Filters()->GetByName("Periods")->Parameters();
  ASSERT_EQ(periods.Count(), 4);
  EXPECT_EQ(periods.Elements(0)->DateRange, TDateRange::LastMonth);
  EXPECT_EQ(periods.Elements(0)->ValueDate, TValueDate::EndTime);
  EXPECT_EQ(periods.Elements(1)->DateRange, TDateRange::NextMonth);
  EXPECT_EQ(periods.Elements(2)->DateRange, TDateRange::ThisYear);
  EXPECT_EQ(periods.Elements(2)->ValueDate, TValueDate::None);
  EXPECT_DOUBLE_EQ(periods.Elements(2)->Value, 12.5);
  EXPECT_EQ(periods.Elements(3)->DateRange, TDateRange::Today);
}

TEST_F(KdxConversionTest, TheWrapperTakesTheChildrenAndACopyOfTheComments) {
  const TKDXKdxFile model = LoadFixture();
  const QDomElement filter = model.XMLNode()
                                 .firstChildElement("Kernel")
                                 .firstChildElement("Code")
                                 .firstChildElement("Filters")
                                 .firstChildElement("Filter");
  EXPECT_EQ(filter.attribute("Name"), "Managers");
  EXPECT_EQ(filter.attribute("Exclude"), "True");
  // Takes the first node of any type, not the first element, so the wrapper has to stand before
  // the comment that remains in the filter.
  const QDomElement parameters = filter.firstChild().toElement();
  EXPECT_EQ(parameters.tagName(), "Parameters");
  EXPECT_TRUE(parameters.attributes().isEmpty());
  EXPECT_TRUE(parameters.firstChild().isComment());
  // The comment is found inside the wrapper and again behind it, and nothing follows it there. The
  // conditions were thus moved, not copied, while Name and Exclude stayed on the filter and the
  // wrapper got no attributes.
  EXPECT_TRUE(parameters.nextSibling().isComment());
  EXPECT_TRUE(parameters.nextSibling().nextSibling().isNull());
}

TEST_F(KdxConversionTest, MinusFunctionGetsItsName) {
  const TKDXKdxFile model = LoadFixture();
  const TKDXCustomRatios& ratios = *model.Code()->CustomRatios();
  EXPECT_EQ(ratios.Elements(0)->Func, TRatioFunc::Minus);
  // The neighbouring ratio shows that the renaming does not spread to other functions.
  EXPECT_EQ(ratios.Elements(1)->Func, TRatioFunc::Plus);
}

TEST_F(KdxConversionTest, FirstSourceTakesItsDefinedNameAndUserFields) {
  const TKDXKdxFile model = LoadFixture();
  const TKDXParams& params = *model.Params();
  EXPECT_EQ(params.DefinedName, "Bitrix24");
  EXPECT_EQ(params.UserName, "anna");
  EXPECT_EQ(params.PortalUrl, "https://example.bitrix24.ru");

  const TKDXUserFields& fields = *params.UserFields();
  // Stops on a mismatch, since the fields are read by index below.
  ASSERT_EQ(Names(fields), (QStringList{"UF_CRM_BONUS", "UF_CRM_REGION"}));
  EXPECT_EQ(fields.Elements(0)->Title, "Bonus");
  EXPECT_EQ(fields.Elements(0)->FieldType, "ftMoney");
  EXPECT_EQ(fields.Elements(0)->TableName, "DEALS");
  EXPECT_EQ(fields.Elements(0)->FromTableName, "crm_deal");
  EXPECT_EQ(fields.Elements(1)->Title, "Region");
  // The type remains an empty text here; the conversion fills in no default.
  EXPECT_EQ(fields.Elements(1)->FieldType, "");

  // Elements of the old layout that were left behind need not show in the properties read above,
  // so their absence is checked in the tree.
  const QDomElement paramsNode = model.XMLNode()
                                     .firstChildElement("DataSources")
                                     .firstChildElement("Source")
                                     .firstChildElement("Params");
  EXPECT_TRUE(paramsNode.firstChildElement("Params").isNull());
  EXPECT_TRUE(paramsNode.firstChildElement("UserFields").firstChildElement("field").isNull());

  // Only the first source is converted.
  const TKDXParams& second = *model.DataSources()->Elements(1)->Params();
  EXPECT_EQ(second.DefinedName, "");
  EXPECT_TRUE(second.UserFields()->IsEmpty());
}

TEST_F(KdxConversionTest, ViewChartsAndTableColumns) {
  const TKDXKdxFile model = LoadFixture();
  EXPECT_EQ(Names(*model.Views()), (QStringList{"Automatic", "Main", "Weekly"}));

  const TKDXView& main = *model.Views()->GetByName("Main");
  EXPECT_EQ(main.ChartTimePeriod, TBarType::Month);
  EXPECT_EQ(main.ChartClusterType, TChartStyle::Line);
  EXPECT_EQ(main.ChartParamterType, TChartStyle::Pie);
  EXPECT_EQ(main.DrawChartStyle, TChartStyle::Pie);
  EXPECT_EQ(main.ChartSelectedType, TSelectedType::Parameter);

  const TKDXColumns& columns = *main.Tables()->Elements(0)->Columns();
  ASSERT_EQ(columns.Count(), 3);
  EXPECT_EQ(columns.Elements(0)->Header, "Average");
  // The first column carries the NoValueFloat constant, which is compared exactly; the widths 40
  // and 90 are floats read from text and get the usual tolerance.
  EXPECT_EQ(columns.Elements(0)->Width, NoValueFloat);
  EXPECT_EQ(columns.Elements(1)->Header, "Count");
  EXPECT_FLOAT_EQ(columns.Elements(1)->Width, 40);
  EXPECT_EQ(columns.Elements(2)->Header, "Sum");
  EXPECT_FLOAT_EQ(columns.Elements(2)->Width, 90);
  // Other attributes of the old columns are not carried over.
  EXPECT_FALSE(columns.Elements(2)->Hide);
  EXPECT_EQ(columns.Elements(2)->Name, "");

  // The two views cover both outcomes: Main ends with a drawing style and a selected type, Weekly
  // with None for both.
  const TKDXView& weekly = *model.Views()->GetByName("Weekly");
  EXPECT_EQ(weekly.ChartTimePeriod, TBarType::Week);
  EXPECT_EQ(weekly.DrawChartStyle, TChartStyle::None);
  EXPECT_EQ(weekly.ChartSelectedType, TSelectedType::None);
}

TEST_F(KdxConversionTest, SavedConvertedProjectCarriesVersion43AndConverted) {
  TKDXKdxFile model = LoadFixture();
  const QString fileName = FDir.filePath("converted.kdx");
  model.SaveToFile(fileName);

  // Parses the saved bytes directly, so the attributes are checked as they stand in the file and
  // not as the model reports them.
  const QDomElement root = ParsedRoot(ReadBytes(fileName));
  EXPECT_EQ(root.attribute("KdxVersion"), "43");
  EXPECT_EQ(root.attribute("Converted"), "True");

  // The saved file is a version-43 file: reading it converts nothing and keeps everything.
  TKDXKdxFile again;
  // The file now says 43, so a second load must not convert again. Comparing the two saved trees
  // would reveal anything lost or applied twice.
  again.LoadFromFile(fileName);
  EXPECT_EQ(SavedTree(again), SavedTree(model));
}

TEST_F(KdxConversionTest, OtherVersionsAreNotTouched) {
  const QByteArray original = ReadBytes(KdxFixture("version42.kdx"));
  for (const char* version : {"41", "43", "44"}) {
    SCOPED_TRACE(version);
    QByteArray text = original;
    // Changes only the version number and keeps the old layout beneath it. The pattern must match
    // the fixture's spelling exactly; if it did not, nothing would be replaced and the file would
    // load as version 42.
    text.replace(R"(KdxVersion="42")", QByteArray(R"(KdxVersion=")") + version + '"');
    const TKDXKdxFile model = Load(text);

    // The model's tree has to equal a plain parse of the same text, which rules out even a partial
    // conversion.
    EXPECT_EQ(CanonicalTree(model.XMLNode()), CanonicalTree(ParsedRoot(text)));
    EXPECT_EQ(model.KdxVersion, QByteArray(version).toInt());
    EXPECT_FALSE(model.Converted);
    // The old elements are still in the tree, but the typed model looks for the new ones. The
    // lists are therefore empty and PeriodFast stays at Custom.
    EXPECT_TRUE(model.ColumnsList()->IsEmpty());
    EXPECT_TRUE(model.Filters()->GetByName("Managers")->Parameters()->IsEmpty());
    EXPECT_EQ(model.Project()->PeriodFast, TPeriodFast::Custom);
  }
}

} // namespace
