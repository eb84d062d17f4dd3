/*
 * Gives the foundation types their behaviour: recent-document entries that convert to and from one
 * stored line, display texts, colours and intervals for enumerations, and a cursor held for a
 * scope. The enumeration functions index constant tables by ordinal after a range check, so each
 * table must follow the order of its enumeration. TTalDoc chooses its stored layout by document
 * type, and ToString and FromString must keep agreeing on it.
 */
#include "ovTypes.h"

#include "CursorService.h"
#include "ovConstants.h"
#include "ovException.h"
#include "ovTranslate.h"

#include <iterator>

namespace {

// The document type of a file: by its extension, in any case.
TDocType DocTypeOfFile(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  // A dot before the last "/" belongs to a folder: "a.b/file" has its dot at 1 and its slash at 3,
  // so it has no extension. Without a slash the second index is -1 and the dot counts.
  if (dot < 0 || dot < fileName.lastIndexOf(u'/'))
    return TDocType::dtUnknown;
  const QString extension = fileName.mid(dot).toLower();
  // The extension begins at the last dot and holds no other, so contains works as a prefix test:
  // ".xlsx" and ".xlsm" match ".xls" below.
  if (extension.contains(u".kdx"))
    return TDocType::Kdx;
  if (extension.contains(u".csv"))
    return TDocType::Csv;
  if (extension.contains(u".xls"))
    return TDocType::Excel;
  return TDocType::dtUnknown;
}

// The text after "Data Source=" up to the next ";"; empty without either.
QString DataSourceOf(const QString& connectString) {
  static const QString key = QStringLiteral("Data Source=");
  const qsizetype start = connectString.indexOf(key);
  if (start < 0)
    return {};
  // "Data Source=a.db;Mode=1" gives "a.db". The closing ";" is required, so the same text cut off
  // after "a.db" gives an empty result.
  const qsizetype from = start + key.size();
  const qsizetype end = connectString.indexOf(u';', from);
  return end < 0 ? QString() : connectString.mid(from, end - from);
}

struct TDelay {
  int32_t Milliseconds;
  int Count;        // of units
  const char* Unit; // English, translated when shown
};

// Per TDelayDashBoard value, in order.
constexpr TDelay Delays[] = {
    {5000, 5, "seconds"},     {10000, 10, "seconds"}, {15000, 15, "seconds"},
    {30000, 30, "seconds"},   {60000, 1, "minute"},   {600000, 10, "minutes"},
    {1800000, 30, "minutes"}, {3600000, 1, "hour"},   {14400000, 4, "hours"},
    {86400000, 1, "day"},
};
// A new enumerator without a row stops the build here. A changed order is not noticed, so rows
// must be moved by hand.
static_assert(std::size(Delays) == std::size_t(EnumCount<TDelayDashBoard>()));

const TDelay* DelayOf(TDelayDashBoard value) {
  // Null for a value outside the enumeration; the helpers below turn it into -1 or an empty text.
  return EnumInRange<TDelayDashBoard>(EnumOrdinal(value)) ? &Delays[EnumOrdinal(value)] : nullptr;
}

using TTextField = QString TGlobalStrings::*;

// The message text of an enumeration value, from a table in the enumeration's order.
template <typename E, std::size_t N> QString TextOf(E value, const TTextField (&texts)[N]) {
  // N comes from the table itself, so a table with too few or too many entries does not compile.
  static_assert(N == std::size_t(EnumCount<E>()));
  // The tables hold member pointers, not strings, so each call reads what GlobalStrings contains
  // at that moment.
  return EnumInRange<E>(EnumOrdinal(value)) ? GlobalStrings.*texts[EnumOrdinal(value)] : QString();
}

constexpr TTextField ConditionTexts[] = {
    &TGlobalStrings::None,        &TGlobalStrings::SelectedPeriod, &TGlobalStrings::Empty,
    &TGlobalStrings::NotEmpty,    &TGlobalStrings::Equals,         &TGlobalStrings::More,
    &TGlobalStrings::MoreOrEqual, &TGlobalStrings::Less,           &TGlobalStrings::LessOrEqual,
    &TGlobalStrings::NotEqual,    &TGlobalStrings::Contains};

constexpr TTextField DateRangeTexts[] = {&TGlobalStrings::None,      &TGlobalStrings::ThisYear,
                                         &TGlobalStrings::ThisMonth, &TGlobalStrings::ThisWeek,
                                         &TGlobalStrings::Yesterday, &TGlobalStrings::Today,
                                         &TGlobalStrings::LastMonth, &TGlobalStrings::NextMonth};

constexpr TTextField ValueDateTexts[] = {&TGlobalStrings::None, &TGlobalStrings::BeginDate,
                                         &TGlobalStrings::EndDate, &TGlobalStrings::Now};

constexpr TTextField EvaluationTexts[] = {&TGlobalStrings::None,    &TGlobalStrings::Awful,
                                          &TGlobalStrings::Bad,     &TGlobalStrings::WorseUsual,
                                          &TGlobalStrings::AsUsual, &TGlobalStrings::BetterUsual,
                                          &TGlobalStrings::Good,    &TGlobalStrings::Excellent};

// Per TEvaluation value, in order.
constexpr TAlphaColor EvaluationColors[] = {0xFFFFFFFF, 0xFFFF8C80, 0xFFFFBAB3, 0xFFFFE8E6,
                                            0xFFFEF2CD, 0xFFECF8F8, 0xFFDAF1F0, 0xFFB5E3E2};
static_assert(std::size(EvaluationColors) == std::size_t(EnumCount<TEvaluation>()));

// DB_MSSQL is not counted here, so ToString gives it an empty text and FromString reads no SQL
// part for it.
bool IsDatabase(TDocType type) {
  return type == TDocType::DB_ADO || type == TDocType::DB_1C;
}

} // namespace

// DocType is declared before FullName and therefore initialised first, while AFullName still holds
// its text. Swapping the two members in the struct would take the extension from a moved-from
// string.
TTalDoc::TTalDoc(QString AFullName)
    : DocType(DocTypeOfFile(AFullName)), FullName(std::move(AFullName)) {}

TTalDoc::TTalDoc(TDocType AType, QString AFullName) {
  SetValues(AType, std::move(AFullName));
}

TTalDoc::TTalDoc(TDocType AType, QString AConnectStr, QString ASQL) {
  SetValues(AType, std::move(AConnectStr), std::move(ASQL));
}

// ConnectString and SQL keep their earlier values.
void TTalDoc::SetValues(TDocType AType, QString AFullName) {
  DocType = AType;
  FullName = std::move(AFullName);
}

void TTalDoc::SetValues(TDocType AType, QString AConnectStr, QString ASQL) {
  DocType = AType;
  ConnectString = std::move(AConnectStr);
  SQL = std::move(ASQL);
  if (DocType == TDocType::DB_ADO)
    FullName = DataSourceOf(ConnectString);
}

QString TTalDoc::ToString() const {
  const QString type = QString::number(EnumOrdinal(DocType));
  if (IsDatabase(DocType))
    return type + u'|' + ConnectString + u'|' + SQL;
  // An unknown type is stored only with a name, so a default-made entry gives an empty text. The
  // three file types are stored even when the name is empty.
  const bool isFile = DocType == TDocType::Kdx || DocType == TDocType::Excel ||
                      DocType == TDocType::Csv ||
                      (DocType == TDocType::dtUnknown && !FullName.isEmpty());
  return isFile ? type + u'|' + FullName : QString();
}

void TTalDoc::FromString(const QString& AValue) {
  const qsizetype typeEnd = AValue.indexOf(u'|');
  if (typeEnd < 0)
    return;
  const QString typeText = AValue.left(typeEnd);
  bool isNumber = false;
  // toInt answers 0 on failure, which is also the ordinal of dtUnknown, so the number flag has to
  // be tested as well. Nothing has been assigned yet when the exception is thrown, so the entry
  // stays as it was.
  const std::optional<TDocType> type = EnumFromOrdinal<TDocType>(typeText.toInt(&isNumber));
  if (!isNumber || !type)
    throw Exception(QStringLiteral("'%1' is not a document type").arg(typeText));

  // Only the first two bars separate: a file name, or a database entry's SQL, may hold more.
  const QString rest = AValue.mid(typeEnd + 1);
  DocType = *type;
  // "4|Data Source=a.db;|select 1" is type DB_ADO: the rest splits at its first bar into the
  // connection string and "select 1", and FullName becomes "a.db". Other types get -1 here, which
  // keeps a bar inside their file name.
  const qsizetype nameEnd = IsDatabase(DocType) ? rest.indexOf(u'|') : -1;
  // A database entry without a second bar also ends here: its whole rest goes to FullName, and
  // ConnectString and SQL are left alone.
  if (nameEnd < 0) {
    FullName = rest;
    return;
  }
  ConnectString = rest.left(nameEnd);
  SQL = rest.mid(nameEnd + 1);
  FullName = DocType == TDocType::DB_ADO ? DataSourceOf(ConnectString) : ConnectString;
}

QString TTalDoc::DisplayName() const {
  // The first ";"-separated part of the connection string stands for the entry.
  if (DocType == TDocType::DB_1C)
    return ConnectString.section(u';', 0, 0);
  // Without a "/" lastIndexOf gives -1, so the name is taken from 0, the whole text. FilePath
  // relies on the same sum and then returns an empty folder.
  return FullName.mid(FullName.lastIndexOf(u'/') + 1);
}

QString TTalDoc::FilePath() const {
  return FullName.left(FullName.lastIndexOf(u'/') + 1);
}

QString ConditionToText(TCondition AValue) {
  return TextOf(AValue, ConditionTexts);
}

QString DateRangeToText(TDateRange AValue) {
  return TextOf(AValue, DateRangeTexts);
}

QString ValueDateToText(TValueDate AValue) {
  return TextOf(AValue, ValueDateTexts);
}

QString EvaluationName(TEvaluation AValue) {
  return TextOf(AValue, EvaluationTexts);
}

QString EvaluationToText(TEvaluation AValue) {
  // There is no default label, so compilers can warn when an enumerator is added. A value outside
  // the enumeration falls through to the empty text at the end.
  switch (AValue) {
  case TEvaluation::None:
    return {};
  case TEvaluation::WorseUsual:
  case TEvaluation::Usual:
  case TEvaluation::BetterUsual:
    return EvaluationName(AValue);
  case TEvaluation::Awful:
  case TEvaluation::Bad:
  case TEvaluation::Good:
  case TEvaluation::Excellent:
    return EnumName(AValue);
  }
  return {};
}

TAlphaColor EvaluationColor(TEvaluation AValue) {
  // Out-of-range values get the same opaque white as the first table entry.
  return EnumInRange<TEvaluation>(EnumOrdinal(AValue)) ? EvaluationColors[EnumOrdinal(AValue)]
                                                       : 0xFFFFFFFF;
}

int32_t TDelayDashBoardHelper::Milliseconds(TDelayDashBoard AValue) {
  const TDelay* delay = DelayOf(AValue);
  return delay ? delay->Milliseconds : -1;
}

QString TDelayDashBoardHelper::UnitText(TDelayDashBoard AValue) {
  const TDelay* delay = DelayOf(AValue);
  // The table keeps the English unit because it is a compile-time constant; the lookup happens at
  // each call and so follows a change of language.
  return delay ? TranslateText(QString::fromLatin1(delay->Unit)) : QString();
}

QString TDelayDashBoardHelper::ToText(TDelayDashBoard AValue) {
  const TDelay* delay = DelayOf(AValue);
  // M30 has the count 30 and the unit "minutes", giving "30 minutes" before translation. Count and
  // Milliseconds are separate columns and must be changed together.
  return delay ? QString::number(delay->Count) + u' ' + UnitText(AValue) : QString();
}

TCursorSaver::TCursorSaver(Qt::CursorShape ACursor) {
  auto service = CursorService();
  // The service is kept only if it accepted the cursor, so the destructor restores exactly what
  // was set. Holding the shared pointer also keeps that same service alive until then, even if
  // another one is installed meanwhile.
  if (service && service->SetCursor(ACursor))
    FCursorService = std::move(service);
}

TCursorSaver::~TCursorSaver() {
  if (FCursorService)
    FCursorService->RestoreCursor();
}

void TCheckHelper::CheckAll() {
  // Neither automation server can be created on this platform: there is no COM.
  FIsExcelInstalled = false;
  FIs1CInstalled = false;
}
