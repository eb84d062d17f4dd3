/*
 * Pins down the XML format in which records, objects and lists are saved and loaded. Small test
 * types declare their members in tables, and XmlSave and XmlLoad walk those tables to map members
 * to attributes and child elements. The fixture registers the item classes, holds the current
 * document and offers helpers that save an object, parse a text or send an object through text and
 * back. The tests cover what is written or left out, how missing and malformed values are read,
 * independence from the locale, refused documents, stable output and the list operations. Fields,
 * properties and records follow different rules, so a change for one of them must be checked
 * against the others.
 */
#include "TestSupport.h"
#include "ovXmlSerializer.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// The value names double as the XML text, so renaming one changes the format.
OV_ENUM(TTstCondition, uint8_t, None, Equals, More)
OV_ENUM(TTstRatioType, uint8_t, Count, Sum)

struct TTstPoint {
  // Tests fill this type with braces in the order X, Y, Flag, Label, so the order of the fields
  // matters and the type must remain an aggregate.
  int32_t X = 0;
  double Y = 0;
  bool Flag = false;
  QString Label;
  // AsNode sends Label to a child element, while the other fields become attributes.
  OV_RECORD(TTstPoint, AllFields(), OV_FIELD(X), OV_FIELD(Y), OV_FIELD(Flag),
            OV_FIELD(Label, AsNode("Label")))
};

struct TTstMoments {
  double Day = 0;
  double Clock = 0;
  double Stamp = 0;
  // All three members are plain doubles; the kind alone decides whether the date, the time or both
  // are written.
  OV_RECORD(TTstMoments, AllFields(), OV_FIELD(Day, TMemberKind::mkDate),
            OV_FIELD(Clock, TMemberKind::mkTime), OV_FIELD(Stamp, TMemberKind::mkDateTime))
};

class TTstParameter : public TxmlBaseNamed {
public:
  TTstCondition Condition = TTstCondition::None;
  double Value = 0;
  int32_t Points = 0;
  int64_t Big = 0;
  float Width = 0;
  bool Exclude = false;
  // Starts as true, unlike Exclude, so the tests can tell a kept value from a cleared one.
  bool Visible = true;
  QString ValueStr;
  QChar Mark;
  double LastUpdate = 0;
  QString Sql;
  // The attribute name of the last member is Sql, while its child element is named SQL.
  OV_CLASS(TTstParameter, TxmlBaseNamed, OV_FIELD(Condition), OV_FIELD(Value), OV_FIELD(Points),
           OV_FIELD(Big), OV_FIELD(Width), OV_FIELD(Exclude), OV_FIELD(Visible), OV_FIELD(ValueStr),
           OV_FIELD(Mark), OV_FIELD(LastUpdate, TMemberKind::mkDateTime),
           OV_FIELD(Sql, AsNode("SQL")))
};

class TTstParameters : public TxmlListOf<TTstParameter> {
public:
  OV_CLASS(TTstParameters, TxmlListOf<TTstParameter>)
};

class TTstScoring : public TxmlBaseNamed {
public:
  bool Active = false;
  OV_CLASS(TTstScoring, TxmlBaseNamed, OV_FIELD(Active))
};

class TTstFilter : public TxmlBaseNamed {
public:
  bool AutoAdded = false;
  TTstPoint Origin;

  // OV_PROP members go through a getter and a setter of matching names, so both must exist for
  // each property.
  const std::shared_ptr<TTstParameters>& Parameters() const { return FParameters; }
  void SetParameters(std::shared_ptr<TTstParameters> value) { FParameters = std::move(value); }
  const std::shared_ptr<TTstScoring>& Scoring() const { return FScoring; }
  void SetScoring(std::shared_ptr<TTstScoring> value) { FScoring = std::move(value); }

  OV_CLASS(TTstFilter, TxmlBaseNamed, OV_PROP(Parameters), OV_PROP(Scoring), OV_FIELD(AutoAdded),
           OV_FIELD(Origin))

private:
  // Created with the filter, so that loading and the tests have an object to fill. A list left out
  // of the XML then reads back as an empty list, not as null.
  std::shared_ptr<TTstParameters> FParameters = std::make_shared<TTstParameters>();
  std::shared_ptr<TTstScoring> FScoring = std::make_shared<TTstScoring>();
};

class TTstFilters : public TxmlListOf<TTstFilter> {
public:
  // Belongs to the list itself, and is written on the list's element beside the items.
  bool AutoAdded = false;
  OV_CLASS(TTstFilters, TxmlListOf<TTstFilter>, OV_FIELD(AutoAdded))
};

class TTstRatio : public TxmlBaseNamed {
public:
  TTstRatioType RatioType = TTstRatioType::Count;
  double Value1 = NoValueFloat;
  OV_CLASS(TTstRatio, TxmlBaseNamed, OV_FIELD(RatioType), OV_FIELD(Value1))
};

class TTstRatios : public TxmlListOf<TTstRatio> {
public:
  bool AutoAdded = false;
  OV_CLASS(TTstRatios, TxmlListOf<TTstRatio>, OV_FIELD(AutoAdded))
};

// Properties of every simple sort, and the two lists.
class TTstCode : public TxmlBase {
public:
  const std::shared_ptr<TTstFilters>& Filters() const { return FFilters; }
  void SetFilters(std::shared_ptr<TTstFilters> value) { FFilters = std::move(value); }
  const std::shared_ptr<TTstRatios>& CustomRatios() const { return FRatios; }
  void SetCustomRatios(std::shared_ptr<TTstRatios> value) { FRatios = std::move(value); }
  // Null unless set, which stands for an absent object: no element is written for it.
  const std::shared_ptr<TTstScoring>& Missing() const { return FMissing; }
  void SetMissing(std::shared_ptr<TTstScoring> value) { FMissing = std::move(value); }
  double Rate() const { return FRate; }
  void SetRate(double value) { FRate = value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  const QString& Query() const { return FQuery; }
  void SetQuery(const QString& value) { FQuery = value; }
  // Has no setter, so it is written but cannot be loaded.
  int32_t Version() const { return 7; }
  // Returns a copy, so changing the result leaves the object as it was. A loaded value has to come
  // back through SetCorner.
  TTstPoint Corner() const { return FCorner; }
  void SetCorner(TTstPoint value) { FCorner = std::move(value); }

  // The order of this table is the order of the child elements in the output.
  OV_CLASS(TTstCode, TxmlBase, OV_PROP(Filters), OV_PROP(CustomRatios), OV_PROP(Missing),
           OV_PROP(Rate), OV_PROP(Enabled),
           OV_PROP(Query, TMemberExposure::mePublic, AsNode("Query")), OV_PROP_READ(Version),
           OV_PROP(Corner))

private:
  std::shared_ptr<TTstFilters> FFilters = std::make_shared<TTstFilters>();
  std::shared_ptr<TTstRatios> FRatios = std::make_shared<TTstRatios>();
  std::shared_ptr<TTstScoring> FMissing;
  double FRate = 0;
  bool FEnabled = false;
  QString FQuery;
  TTstPoint FCorner;
};

class XmlSerializer : public ::testing::Test {
protected:
  // Runs once before the first test of the suite. Lists look up item classes by element name, so
  // they must be registered before any load. Scoring is included so that a list can also meet a
  // known class that is not its own.
  static void SetUpTestSuite() {
    RegisterXmlClasses<TTstParameter, TTstScoring, TTstFilter, TTstRatio>();
  }

  // A document with an empty root element.
  QDomElement NewRoot(const QString& name = QStringLiteral("Root")) {
    // Replaces the document of the previous call, so attribute values needed later should be taken
    // out first.
    FDocument = QDomDocument();
    QDomElement root = FDocument.createElement(name);
    FDocument.appendChild(root);
    return root;
  }

  // The root element of a parsed text.
  QDomElement Parse(const char* xml) {
    FDocument = ParseXmlDocument(QByteArray(xml));
    return FDocument.documentElement();
  }

  template <typename T> QDomElement Saved(const T& object) {
    QDomElement root = NewRoot();
    XmlSave(object, root);
    return root;
  }

  // T needs a default constructor, and members that the XML does not mention show what loading
  // does with a fresh object.
  template <typename T> T ReadBack(const T& object) {
    QDomElement root = Saved(object);
    // Through the text and back, as a file would.
    const QDomDocument reparsed = ParseXmlDocument(XmlDocumentText(FDocument));
    T copy;
    // XmlSelfNode loads from the given element itself instead of a child with a name.
    XmlLoad(reparsed.documentElement(), XmlSelfNode, copy);
    return copy;
  }

  // The elements returned by NewRoot, Parse and Saved belong to this document.
  QDomDocument FDocument;
};

std::shared_ptr<TTstFilter> NamedFilter(const QString& name) {
  auto filter = std::make_shared<TTstFilter>();
  filter->Name = name;
  return filter;
}

} // namespace

TEST_F(XmlSerializer, DefaultsAreLeftOutAndNumbersAlwaysWritten) {
  TTstParameter p;
  // The marker for "no value" suppresses a double, while the integer marker below is written out
  // as -9876543.
  p.Value = NoValueFloat;
  p.Points = NoValue;
  p.Big = 0;
  // A false Boolean field is left out whatever its initial value.
  p.Visible = false;
  p.LastUpdate = 45000.5;
  const QDomElement e = Saved(p);

  EXPECT_EQ(e.attribute("Points"), "-9876543");
  EXPECT_EQ(e.attribute("Big"), "0");
  EXPECT_EQ(e.attribute("Width"), "0");
  for (const char* absent : {"Value", "Condition", "Exclude", "Visible", "ValueStr", "Mark",
                             "LastUpdate", "Name", "Comment", "Sql"})
    EXPECT_FALSE(e.hasAttribute(absent)) << absent;
  // An empty AsNode text makes no child element either.
  EXPECT_TRUE(e.firstChildElement().isNull());

  TTstRatio ratio;
  // Count is the first value of its type, as None is of TTstCondition, yet it is written and None
  // is not.
  EXPECT_EQ(Saved(ratio).attribute("RatioType"), "Count");
  EXPECT_FALSE(Saved(ratio).hasAttribute("Value1"));
}

TEST_F(XmlSerializer, ValuesAreWrittenInTheirTextForms) {
  TTstParameter p;
  p.Name = "Region";
  p.Comment = "note";
  p.Condition = TTstCondition::More;
  p.Value = -2.5;
  p.Points = 12;
  // The cast comes before the shift because 1 << 40 does not fit an int.
  p.Big = int64_t(1) << 40;
  // One half is exact in binary, so the shorter float type adds no stray digits.
  p.Width = 0.5f;
  p.Exclude = true;
  p.ValueStr = "a \"b\"";
  p.Mark = QChar('x');
  const QDomElement e = Saved(p);
  EXPECT_EQ(e.attribute("Condition"), "More");
  EXPECT_EQ(e.attribute("Value"), "-2.5");
  EXPECT_EQ(e.attribute("Points"), "12");
  EXPECT_EQ(e.attribute("Big"), "1099511627776");
  EXPECT_EQ(e.attribute("Width"), "0.5");
  EXPECT_EQ(e.attribute("Exclude"), "True");
  EXPECT_EQ(e.attribute("ValueStr"), "a \"b\"");
  EXPECT_EQ(e.attribute("Mark"), "x");
  EXPECT_EQ(e.attribute("Name"), "Region");
  EXPECT_EQ(e.attribute("Comment"), "note");
}

TEST_F(XmlSerializer, FloatsUseDotAndFifteenDigits) {
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
  // written as 0.3. The price is that longer values are rounded, as the one ending in 5678 shows.
  // Exponents use a capital E without a plus sign, and negative zero loses its sign.
  const std::pair<double, const char*> cases[] = {
      {1.5, "1.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.3"},
      {-0.0, "0"},
      {100, "100"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.0001, "0.0001"},
      {123456789012345678.0, "1.23456789012346E17"},
      {999999999999999.0, "999999999999999"},
      {1.0 / 3, "0.333333333333333"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(XmlFloatText(value), text) << value;
}

TEST_F(XmlSerializer, NumbersIgnoreTheUsersLocale) {
  const QLocale savedLocale;
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
  if (!set)
    set = std::setlocale(LC_ALL, "ru_RU.UTF-8");
  ASSERT_NE(set, nullptr) << "install locales-all (scripts/packages.txt)";
  const std::string cLocale = set;
  // Without a decimal comma in force the rest would prove nothing, so both the C and the Qt locale
  // are checked first.
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_EQ(QLocale().decimalPoint(), ",");

  TTstParameter p;
  p.Value = 1234.5;
  p.Width = 0.25f;
  const QDomElement e = Saved(p);
  // Read out now, since Parse below replaces the document.
  const QString value = e.attribute("Value");
  const QString width = e.attribute("Width");
  TTstParameter read;
  // Both a dot and a comma are accepted for fields, whatever the locale says.
  XmlLoad(Parse("<P Value=\"2.75\" Width=\"1,5\"/>"), XmlSelfNode, read);

  // Nothing process-wide was switched.
  const bool localeKept =
      QLocale().decimalPoint() == "," && std::setlocale(LC_ALL, nullptr) == cLocale;
  // Restored before the expectations, so that the checks and later tests run under the original
  // locale.
  QLocale::setDefault(savedLocale);
  std::setlocale(LC_ALL, savedC.c_str());

  EXPECT_EQ(value, "1234.5");
  EXPECT_EQ(width, "0.25");
  EXPECT_EQ(read.Value, 2.75);
  EXPECT_EQ(read.Width, 1.5f);
  EXPECT_TRUE(localeKept);
}

TEST_F(XmlSerializer, EmptyListsWriteNoElementAndChildrenFollowTableOrder) {
  TTstCode code;
  code.Filters()->AutoAdded = true; // lost with the empty list, as the format has it
  code.CustomRatios()->AutoAdded = true;
  // One item, even with all values at their defaults, is enough for the list element and its
  // AutoAdded to be written.
  code.CustomRatios()->Add(std::make_shared<TTstRatio>());
  code.SetQuery("select 1");
  QDomElement e = Saved(code);
  // Filters is empty and Missing is null, so neither appears. Corner is a record and appears even
  // with default values.
  EXPECT_EQ(ChildNames(e), QStringList({"CustomRatios", "Query", "Corner"}));
  EXPECT_EQ(e.firstChildElement("CustomRatios").attribute("AutoAdded"), "True");
  EXPECT_EQ(ChildNames(e.firstChildElement("CustomRatios")), QStringList({"Ratio"}));

  const TTstCode copy = ReadBack(code);
  EXPECT_EQ(copy.Filters()->Count(), 0);
  EXPECT_FALSE(copy.Filters()->AutoAdded);
  EXPECT_EQ(copy.CustomRatios()->Count(), 1);
  EXPECT_TRUE(copy.CustomRatios()->AutoAdded);
}

TEST_F(XmlSerializer, PropertiesFollowTheirOwnRules) {
  TTstCode code;
  code.SetRate(NoValueFloat);
  code.SetQuery("a < b");
  QDomElement e = Saved(code);
  // A false Boolean property is written; a float property holding the marker is not.
  EXPECT_EQ(e.attribute("Enabled"), "False");
  EXPECT_FALSE(e.hasAttribute("Rate"));
  EXPECT_EQ(e.attribute("Version"), "7");
  // A public property with AsNode goes both to the attribute and to the child element.
  EXPECT_EQ(e.attribute("Query"), "a < b");
  EXPECT_EQ(e.firstChildElement("Query").text(), "a < b");

  TTstCode read;
  // For this property the child element wins over the attribute, the reverse of AsNode fields.
  // Corner arrives through its setter.
  XmlLoad(Parse("<C Rate=\"2.5\" Enabled=\"1\" Query=\"ignored\"><Query>kept</Query>"
                "<Corner X=\"4\"/></C>"),
          XmlSelfNode, read);
  EXPECT_EQ(read.Rate(), 2.5);
  EXPECT_TRUE(read.Enabled());
  EXPECT_EQ(read.Query(), "kept");
  EXPECT_EQ(read.Corner().X, 4);
}

TEST_F(XmlSerializer, ObjectsAndRecordsRoundTrip) {
  TTstCode code;
  TTstFilters& filters = *code.Filters();
  auto filter = NamedFilter("Big deals");
  filter->AutoAdded = true;
  filter->Scoring()->Active = true;
  // Line breaks, markup characters and quotes check the escaping in an element's text.
  filter->Origin = {3, NoValueFloat, false, "line 1\nline 2 <b> & \"q\""};
  auto parameter = std::make_shared<TTstParameter>();
  parameter->Name = "Amount";
  parameter->Condition = TTstCondition::Equals;
  parameter->Value = 0.1;
  parameter->Big = -(int64_t(1) << 50);
  parameter->Sql = "select *\n  from t\n where a < 5 and b > 2";
  // An XML parser turns a literal tab or line break in an attribute into a space, so these
  // characters survive only when written as character references. The "&amp;" must come back as
  // those five characters, not as a single ampersand.
  parameter->ValueStr = "tab\tand\r\nbreak ]]> &amp;";
  filter->Parameters()->Add(parameter);
  filters.Add(filter);
  filters.Add(NamedFilter("Empty one"));

  // A literal CR LF in element text would be read back as a single LF, so the CR needs escaping
  // here too.
  code.SetQuery("line 1\r\nline 2 < 3");
  const TTstCode copy = ReadBack(code);

  // Stops the test before Item(0) is asked of a list that is too short.
  ASSERT_EQ(copy.Filters()->Count(), 2);
  const auto read = copy.Filters()->Item(0);
  EXPECT_EQ(read->Name, "Big deals");
  EXPECT_TRUE(read->AutoAdded);
  EXPECT_TRUE(read->Scoring()->Active);
  EXPECT_EQ(read->Origin.X, 3);
  // The marker is left out on writing, and a missing number is read as the marker, so the value
  // survives the trip.
  EXPECT_EQ(read->Origin.Y, NoValueFloat);
  EXPECT_EQ(read->Origin.Label, "line 1\nline 2 <b> & \"q\"");
  ASSERT_EQ(read->Parameters()->Count(), 1);
  const auto p = read->Parameters()->Item(0);
  EXPECT_EQ(p->Name, "Amount");
  EXPECT_EQ(p->Condition, TTstCondition::Equals);
  EXPECT_EQ(p->Value, 0.1);
  EXPECT_EQ(p->Big, -(int64_t(1) << 50));
  EXPECT_EQ(p->Sql, "select *\n  from t\n where a < 5 and b > 2");
  // The field was 0 when saved, but its date is not written, so reading finds nothing and sets the
  // marker.
  EXPECT_EQ(p->LastUpdate, NoValueFloat);
  EXPECT_EQ(p->ValueStr, "tab\tand\r\nbreak ]]> &amp;");
  EXPECT_EQ(copy.Filters()->Item(1)->Name, "Empty one");
  EXPECT_EQ(copy.Filters()->Item(1)->Parameters()->Count(), 0);
  EXPECT_EQ(copy.Query(), "line 1\r\nline 2 < 3");
}

TEST_F(XmlSerializer, RecordsWriteFalseAndTheirAsNodeTexts) {
  TTstPoint point{0, 2.5, false, "x < y"};
  const QDomElement e = Saved(point);
  EXPECT_EQ(e.attribute("X"), "0");
  EXPECT_EQ(e.attribute("Y"), "2.5");
  // Records write a false Boolean, while class fields leave it out.
  EXPECT_EQ(e.attribute("Flag"), "False");
  EXPECT_FALSE(e.hasAttribute("Label"));
  EXPECT_EQ(e.firstChildElement("Label").text(), "x < y");

  // The starting values differ from the defaults to tell the outcomes apart: the missing X becomes
  // NoValue, the missing Flag stays true, and the empty Label leaves "old" in place.
  TTstPoint read{5, 5, true, "old"};
  XmlLoad(Parse("<P Y=\"1,25\"><Label></Label></P>"), XmlSelfNode, read);
  EXPECT_EQ(read.X, NoValue);
  EXPECT_EQ(read.Y, 1.25);
  EXPECT_TRUE(read.Flag);
  EXPECT_EQ(read.Label, "old");
}

TEST_F(XmlSerializer, FieldsReadByTheReadingRules) {
  struct TCase {
    const char* Xml;
    double Value;
    int32_t Points;
    bool Visible;
    QString ValueStr;
    TTstCondition Condition;
  };
  const double keep = 7;
  // A missing number, or the word Empty, gives the marker, but a float text that does not parse,
  // "(empty)" and an empty text keep the old value. Strings keep theirs when missing, empty or
  // "(empty)". Enumeration names are matched with their case, and an unknown one changes nothing.
  // For Booleans, 2 counts as true.
  const TCase cases[] = {
      {"<P/>", NoValueFloat, NoValue, true, "old", TTstCondition::More},
      {"<P Value=\"1,5\" Points=\"-3\"/>", 1.5, -3, true, "old", TTstCondition::More},
      {"<P Value=\"abc\" Points=\"Empty\"/>", keep, NoValue, true, "old", TTstCondition::More},
      {"<P Value=\"(empty)\" Points=\"\"/>", keep, 5, true, "old", TTstCondition::More},
      {"<P Value=\"Empty\" Points=\"0\"/>", NoValueFloat, 0, true, "old", TTstCondition::More},
      {"<P Value=\"1e3\" Visible=\"false\" ValueStr=\"\"/>", 1000, NoValue, false, "old",
       TTstCondition::More},
      {"<P Visible=\"0\" ValueStr=\"(empty)\"/>", NoValueFloat, NoValue, false, "old",
       TTstCondition::More},
      {"<P Visible=\"TRUE\" ValueStr=\"new\" Condition=\"Equals\"/>", NoValueFloat, NoValue, true,
       "new", TTstCondition::Equals},
      {"<P Visible=\"2\" Condition=\"Bogus\"/>", NoValueFloat, NoValue, true, "old",
       TTstCondition::More},
      {"<P Condition=\"equals\"/>", NoValueFloat, NoValue, true, "old", TTstCondition::More},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TTstParameter p;
    // Preset to values that are neither defaults nor markers, so a kept value differs from a reset
    // one.
    p.Value = keep;
    p.Points = 5;
    p.ValueStr = "old";
    p.Condition = TTstCondition::More;
    XmlLoad(Parse(c.Xml), XmlSelfNode, p);
    EXPECT_EQ(p.Value, c.Value);
    EXPECT_EQ(p.Points, c.Points);
    EXPECT_EQ(p.Visible, c.Visible);
    EXPECT_EQ(p.ValueStr, c.ValueStr);
    EXPECT_EQ(p.Condition, c.Condition);
  }
}

TEST_F(XmlSerializer, AsNodeFieldsFallBackToTheirChildElement) {
  // The same object is loaded three times on purpose. An empty attribute falls through to the
  // child and a filled one wins over it. With neither present the text is cleared, whereas an
  // ordinary string field would keep "from attribute".
  TTstParameter p;
  XmlLoad(Parse("<P Sql=\"\"><SQL>from child</SQL></P>"), XmlSelfNode, p);
  EXPECT_EQ(p.Sql, "from child");
  XmlLoad(Parse("<P Sql=\"from attribute\"><SQL>from child</SQL></P>"), XmlSelfNode, p);
  EXPECT_EQ(p.Sql, "from attribute");
  XmlLoad(Parse("<P/>"), XmlSelfNode, p);
  EXPECT_EQ(p.Sql, "");
}

TEST_F(XmlSerializer, ConversionErrorsStopTheLoadWithTheirMessage) {
  struct TCase {
    const char* Xml;
    const char* Message;
  };
  // 3000000000 is above the 32-bit maximum of 2147483647, so it is refused rather than wrapped
  // around. An integer text that does not parse raises an error, unlike a float field, which keeps
  // its value.
  const TCase cases[] = {
      {"<P Points=\"abc\" ValueStr=\"new\"/>",
       "'abc' is not a valid integer value for Integer type"},
      {"<P Points=\"3000000000\"/>", "'3000000000' is not a valid integer value for Integer type"},
      {"<P Big=\"1.5\"/>", "'1.5' is not a valid integer value for Int64 type"},
      {"<P Visible=\"yes\"/>", "'yes' is not a valid boolean value"},
      {"<P LastUpdate=\"31.02.2021\"/>", "'31.02.2021' is not a valid date and time"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Xml);
    TTstParameter p;
    p.Name = "old";
    p.ValueStr = "old";
    try {
      XmlLoad(Parse(c.Xml), XmlSelfNode, p);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.Message(), c.Message);
    }
    // Members after the failing one keep their values.
    EXPECT_EQ(p.Name, "old");
  }

  TTstCode code;
  try {
    // A float property takes no decimal comma and raises an error, although a float field accepts
    // "1,5".
    XmlLoad(Parse("<C Rate=\"1,5\"/>"), XmlSelfNode, code);
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'1,5' is not a valid floating point value for Double type");
  }
}

TEST_F(XmlSerializer, DateTimeFieldsAreReadButNeverWritten) {
  TTstParameter p;
  XmlLoad(Parse("<P LastUpdate=\"2021-03-05T10:20:30\"/>"), XmlSelfNode, p);
  // Day 44260 is 5 March 2021, and the fraction is the time of day in seconds over 86400.
  EXPECT_DOUBLE_EQ(p.LastUpdate, 44260 + (10 * 3600 + 20 * 60 + 30) / 86400.0);
  EXPECT_FALSE(Saved(p).hasAttribute("LastUpdate"));
  XmlLoad(Parse("<P LastUpdate=\"1899-12-29 06:00:00\"/>"), XmlSelfNode, p);
  // Before day 0 the whole part counts backwards but the fraction still runs forwards: 29.12.1899
  // is day -1 and 06:00 is a quarter of a day, which together is written -1.25, not -0.75.
  EXPECT_DOUBLE_EQ(p.LastUpdate, -1.25);
}

TEST_F(XmlSerializer, RecordMomentsAreIsoTextsOfTheirKind) {
  // The 45 milliseconds check that the fraction of a second is written with three digits.
  const double morning = 44260 + (10 * 3600 + 20 * 60 + 30) / 86400.0 + 0.045 / 86400;
  struct Case {
    double Value;
    const char* Day;
    const char* Clock;
    const char* Stamp;
    double DayRead;
    double ClockRead;
  } const cases[] = {
      {morning, "2021-03-05", "10:20:30.045", "2021-03-05T10:20:30.045", 44260, morning - 44260},
      {0, "1899-12-30", "00:00:00.000", "1899-12-30T00:00:00.000", 0, 0},
      {-1.25, "1899-12-29", "06:00:00.000", "1899-12-29T06:00:00.000", -1, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stamp);
    const TTstMoments moments{c.Value, c.Value, c.Value};
    const QDomElement e = Saved(moments);
    EXPECT_EQ(e.attribute("Day"), c.Day);
    EXPECT_EQ(e.attribute("Clock"), c.Clock);
    EXPECT_EQ(e.attribute("Stamp"), c.Stamp);
    const TTstMoments read = ReadBack(moments);
    EXPECT_DOUBLE_EQ(read.Day, c.DayRead);
    // A tolerance of 1e-9 days is about 0.09 milliseconds, so losing a single millisecond would
    // still be noticed.
    EXPECT_NEAR(read.Clock, c.ClockRead, 1e-9);
    EXPECT_NEAR(read.Stamp, c.Value, 1e-9);
  }
}

TEST_F(XmlSerializer, ListsReadOnlyTheirOwnItemClasses) {
  TTstFilters filters;
  // Loading appends to a list and does not clear it, so this item stays in front.
  filters.Add(NamedFilter("Existing"));
  // An item may be named by its short or its full class name. Ratio and Scoring are registered but
  // are not filters, so they are skipped like unknown names, comments and text. The same holds one
  // level down, where a Filter sits among the parameters.
  XmlLoad(Parse("<Filters AutoAdded=\"True\">"
                "<Filter Name=\"A\"/>"
                "<!-- a comment -->"
                "<Ratio Name=\"wrong class\"/>"
                "<Scoring Name=\"wrong class too\"/>"
                "<Unknown Name=\"no class\"/>"
                "text"
                "<TTstFilter Name=\"B\"><Parameters><Parameter Name=\"P\"/>"
                "<Filter Name=\"nested wrong\"/></Parameters></TTstFilter>"
                "</Filters>"),
          XmlSelfNode, filters);
  EXPECT_TRUE(filters.AutoAdded);
  QStringList names;
  filters.FillStringList(names);
  EXPECT_EQ(names, QStringList({"Existing", "A", "B"}));
  ASSERT_EQ(filters.Item(2)->Parameters()->Count(), 1);
  EXPECT_EQ(filters.Item(2)->Parameters()->Item(0)->Name, "P");
}

TEST_F(XmlSerializer, LoadReadsTheNamedChildOrNothing) {
  TTstScoring scoring;
  // With no child of that name the object is left as it was, and no error is raised.
  XmlLoad(Parse("<R><Other Active=\"True\"/></R>"), u"Scoring", scoring);
  EXPECT_FALSE(scoring.Active);
  XmlLoad(Parse("<R><Scoring Active=\"True\" Name=\"S\"/></R>"), u"Scoring", scoring);
  EXPECT_TRUE(scoring.Active);
  EXPECT_EQ(scoring.Name, "S");
}

TEST_F(XmlSerializer, DocumentTypeDefinitionsAreRefused) {
  // The cases are an internal entity, an external one, an external definition and nested entities
  // that would grow to 10 * 10 * 10 = 1000 characters. All must meet the same refusal, whether or
  // not the entities are used.
  const char* documents[] = {
      "<!DOCTYPE r [<!ENTITY x \"EXPANDED\">]><r a=\"&x;\">&x;</r>",
      "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY y SYSTEM \"file:///etc/hostname\">]>"
      "<r>&y;</r>",
      "<!DOCTYPE r SYSTEM \"http://127.0.0.1:1/r.dtd\"><r/>",
      "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><r>&c;</r>",
  };
  for (const char* xml : documents) {
    SCOPED_TRACE(xml);
    try {
      ParseXmlDocument(QByteArray(xml));
      ADD_FAILURE() << "accepted";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "XML documents with a document type definition are not accepted");
    }
  }
  EXPECT_THROW(ParseXmlDocument("<r>&undeclared;</r>"), Exception);
  EXPECT_THROW(ParseXmlDocument("<r><a></r>"), Exception);
  // The predefined entities and character references need no definition and keep working: &#65; is
  // the letter A.
  EXPECT_EQ(ParseXmlDocument("<?xml version=\"1.0\"?><!-- c --><r a=\"&lt;&#65;\"/>")
                .documentElement()
                .attribute("a"),
            "<A");
}

TEST_F(XmlSerializer, DocumentTextIsStableAndIndented) {
  QDomElement root = NewRoot("KdxFile");
  FDocument.insertBefore(
      FDocument.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"utf-8\""), root);
  // Set out of order on purpose: the output sorts attributes by name, so the same content gives
  // the same text.
  root.setAttribute("Zeta", "1");
  root.setAttribute("Alpha", "a\"b");
  root.setAttribute("Mid", "x");
  QDomElement child = FDocument.createElement("SQL");
  // Element text is written as it stands. Indenting its second line would change the value.
  child.appendChild(FDocument.createTextNode("select\n  1 < 2"));
  root.appendChild(child);
  root.appendChild(FDocument.createElement("Empty"));
  // The declared encoding appears in capitals although it was set as utf-8.
  EXPECT_EQ(XmlDocumentText(FDocument).toStdString(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<KdxFile Alpha=\"a&quot;b\" Mid=\"x\" Zeta=\"1\">\n"
            "  <SQL>select\n  1 &lt; 2</SQL>\n"
            "  <Empty/>\n"
            "</KdxFile>\n");
}

TEST_F(XmlSerializer, NameLookups) {
  TTstFilters filters;
  for (const char* name : {"Filter", "Filter2", "filter3", "Other"})
    filters.Add(NamedFilter(name));
  filters.Add(std::make_shared<TTstFilter>());

  QString free;
  // Names are compared with their case. Filter and Filter2 are taken, but "filter3" does not block
  // Filter3, which becomes the suggestion.
  EXPECT_FALSE(filters.IsUniueName("Filter", free));
  EXPECT_EQ(free, "Filter3");
  EXPECT_TRUE(filters.IsUniueName("New", free));
  EXPECT_EQ(free, "New");

  EXPECT_EQ(filters.GetByName("Other"), filters.Item(3).get());
  EXPECT_EQ(filters.GetByName("other"), nullptr);
  // An empty name is looked up like any other and finds the unnamed item.
  EXPECT_EQ(filters.GetByName(""), filters.Item(4).get());
  EXPECT_TRUE(filters.DeleteByName("Filter2"));
  EXPECT_FALSE(filters.DeleteByName("Filter2"));
  EXPECT_EQ(filters.Count(), 4);

  QStringList names{"first"};
  // Names are appended to what the string list already holds.
  filters.FillStringList(names);
  EXPECT_EQ(names, QStringList({"first", "Filter", "filter3", "Other", ""}));

  // Replaces the four items by new ones of the list's own item class.
  filters.FromStringList({"x", "y"});
  ASSERT_EQ(filters.Count(), 2);
  EXPECT_EQ(filters.Item(1)->Name, "y");
  EXPECT_EQ(&filters.Item(1)->MetaClass(), &TTstFilter::StaticMetaClass());

  EXPECT_THROW(filters.Items(2), Exception);
  EXPECT_THROW(filters.Add(nullptr), Exception);
  // Through the base class the compiler no longer checks the item type, so the list has to do it
  // at run time.
  TxmlList& asList = filters;
  EXPECT_THROW(asList.Add(std::make_shared<TTstRatio>()), Exception);
  EXPECT_THROW(asList.FromStringList({"z"}, TTstRatio::StaticMetaClass()), Exception);
  // The refused calls changed nothing; in particular FromStringList must check the class before it
  // drops the old items.
  EXPECT_EQ(filters.Count(), 2);
  filters.Insert(0, NamedFilter("front"));
  EXPECT_EQ(filters.Item(0)->Name, "front");
  filters.Delete(0);
  EXPECT_EQ(filters.Item(0)->Name, "x");
}

TEST_F(XmlSerializer, ItemsCanBeSharedBetweenLists) {
  TTstFilters first;
  TTstFilters second;
  auto shared = NamedFilter("Shared");
  first.Add(shared);
  second.Add(shared);
  // Clearing gives up this list's share of the item, which lives on as long as another owner holds
  // it.
  first.Clear();
  EXPECT_EQ(second.Item(0)->Name, "Shared");
  EXPECT_EQ(second.Item(0), shared);
}
