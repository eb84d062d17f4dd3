#pragma once

#include "KdxTypes.h"
#include "ovDateTimeType.h"
#include "ovEnum.h"
#include "ovEnumSet.h"
#include "ovNoValue.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>

class ICursorService;

// Kind of a column of a loaded table. The ordinal is stored in project files and column-type
// lists: never reorder.
OV_ENUM(TFieldType, uint8_t, ftUnknown, ftInteger, ftString, ftBoolean, ftDouble, ftDatetime,
        ftStages, ftFunnel, ftDuration, ftDurationHms, ftMoney, ftIndex, ftIndexDeals, ftIndexLeads,
        ftIndexInvoices, ftIndexQuotes, ftIndexCompanies, ftIndexContacts, ftIndexUsers,
        ftIndexActivities, ftIndexTasks, ftIndexCustomers, ftIndexProducts, ftisMultiple,
        ftisMultipleComma, ftChar, ftEnumeration, ftDate, ftB24crm_status, ftB24crm_category,
        ftB24crm_currency, ftB24crm_company, ftB24crm_contact, ftB24crm_quote, ftB24user,
        ftB24crm_lead, ftB24location, ftB24employee, ftB24iblock_section, ftB24iblock_element)
using TFieldTypes = TEnumSet<TFieldType>;

// Kinds that make a date parameter.
inline constexpr TFieldTypes DateFieldTypes{TFieldType::ftDatetime, TFieldType::ftDate};
// Kinds that make a numeric parameter that is summed and shown as a duration.
inline constexpr TFieldTypes DurationFieldTypes{TFieldType::ftDuration, TFieldType::ftDurationHms};
// Record identifiers, generic and per CRM entity.
inline constexpr TFieldTypes IndexFieldTypes{
    TFieldType::ftIndex,         TFieldType::ftIndexDeals,     TFieldType::ftIndexLeads,
    TFieldType::ftIndexInvoices, TFieldType::ftIndexQuotes,    TFieldType::ftIndexCompanies,
    TFieldType::ftIndexContacts, TFieldType::ftIndexUsers,     TFieldType::ftIndexActivities,
    TFieldType::ftIndexTasks,    TFieldType::ftIndexCustomers, TFieldType::ftIndexProducts};

// A colour as 0xAARRGGBB.
using TAlphaColor = uint32_t;

OV_ENUM(TCrmStatusPhase, uint8_t, Unknown, Opened, Won, Lost)

struct TStatusInfo {
  int32_t Sort = 0; // order of the status in its funnel
  TAlphaColor Color = 0;
  TCrmStatusPhase Phase = TCrmStatusPhase::Unknown;
};
using PStatusInfo = TStatusInfo*;

// Enumerations of the analysis model.
OV_ENUM(TDurationType, uint8_t, dtNotDuration, dtSecunds, dtMinutes, dtHours, dtDates)
OV_ENUM(TPeriodType, uint8_t, ptDefault, ptBase, ptCurrent)
OV_ENUM(TDelayDashBoard, uint8_t, S5, S10, S15, S30, M1, M10, M30, H1, H4, D1)
OV_ENUM(TMarkType, uint8_t, mtGood, mtSatisfactory, mtBad)
using TMarkTypes = TEnumSet<TMarkType>;
OV_ENUM(TReliabilityType, uint8_t, rlHigh, rlMedium, rlLow)
using TReliabilityTypes = TEnumSet<TReliabilityType>;
OV_ENUM(TPriorityType, uint8_t, ptUrgent, ptRecommended, ptOptional)
using TPriorityTypes = TEnumSet<TPriorityType>;
OV_ENUM(TBarsRatio, uint8_t, brCount, brSum)
OV_ENUM(TIntersectType, uint8_t, itBars, itCross)
OV_ENUM(TRatioControl, uint8_t, rcFullPivot, rcFullPivotHint, rcInfo, rcFastPivot, rcCrossTable)
using TRatioControls = TEnumSet<TRatioControl>;

// The scoring result of one row.
struct TScoring {
  int32_t Rows = 0; // lines of Details
  int32_t ID = 0;   // the CRM record's id
  int32_t Quality = 0;
  double Probability = 0; // percent
  double ValueAverage = 0;
  double ValueForecast = 0;
  double Evaluation = 0;
  QString Details;
  QString Mark;
};

// One row of the analysed table as the kernel sees it. The engine holds one per row,
// contiguously; its scoring lives in the engine, keyed by Index.
struct TTimon {
  TDateTime Time = 0; // 0 when the row has no date
  double Money = 0;
  int32_t Index = 0; // position in the engine's row list
  int32_t Row = 0;   // row of the loaded table
  int32_t Filter = 0;
  int32_t Cross = 0;
  int32_t Bar = 0;
  TPeriodType Period = TPeriodType::ptDefault;
};
static_assert(sizeof(TTimon) == 40, "a million rows hold a million row objects");
static_assert(std::is_trivially_copyable_v<TTimon>);

// Type of a recent-document entry; the ordinal is stored.
OV_ENUM(TDocType, uint8_t, dtUnknown, Kdx, Excel, Csv, DB_ADO, DB_1C, DB_MSSQL)

// An entry of the recent-document list. FullName is the file path; for DB_ADO the data source
// of the connection string, for DB_1C the connection string.
struct TTalDoc {
  TDocType DocType = TDocType::dtUnknown;
  QString FullName;
  QString ConnectString;
  QString SQL; // for DB_1C the entry's extra text

  TTalDoc() = default;
  // A file; the type follows from its extension.
  explicit TTalDoc(QString AFullName);
  TTalDoc(TDocType AType, QString AFullName);
  TTalDoc(TDocType AType, QString AConnectStr, QString ASQL);

  void SetValues(TDocType AType, QString AFullName);
  void SetValues(TDocType AType, QString AConnectStr, QString ASQL);

  // The stored form: "type|full name", or "type|connection string|SQL" for DB_ADO and DB_1C;
  // empty for entries that are not stored.
  QString ToString() const;
  // Reads the stored form; a text without "|" changes nothing. Raises on a type that is not a
  // document type number.
  void FromString(const QString& AValue);

  QString DisplayName() const;
  // The folder of FullName, with its trailing "/".
  QString FilePath() const;
};

// One line of a hint table.
struct THintData {
  QString Name;
  QString Value;
  TRatioType RateType = TRatioType::Count;
  TRatioPeriod PeriodType = TRatioPeriod::Current;
  bool Bold = false;

  THintData() = default;
  THintData(QString AName, QString AValue) : Name(std::move(AName)), Value(std::move(AValue)) {}
};

// Where a grid's header and data area lie on a sheet.
struct THeaderData {
  int32_t HeaderTop = 0;
  int32_t HeaderBottom = 0;
  int32_t DataTop = 0;
  int32_t DataBottom = 0;
  int32_t WidthLeft = 0;
  int32_t WidthRight = 0;
  bool operator==(const THeaderData&) const = default;
};

struct TPeriodRange {
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;

  TPeriodRange() = default;
  TPeriodRange(TDateTime AFromDate, TDateTime AToDate) : FromDate(AFromDate), ToDate(AToDate) {}
  friend bool operator==(const TPeriodRange&, const TPeriodRange&) = default;
};

// Display texts of project-file enumerations, translated.
QString ConditionToText(TCondition AValue);
QString DateRangeToText(TDateRange AValue);
QString ValueDateToText(TValueDate AValue);
QString EvaluationName(TEvaluation AValue);
// The grade in a report: empty for None; the three "usual" grades translated, the others by
// their enumeration names in every language.
QString EvaluationToText(TEvaluation AValue);
TAlphaColor EvaluationColor(TEvaluation AValue);

struct TDelayDashBoardHelper {
  // The interval; -1 for a value outside the enumeration.
  static int32_t Milliseconds(TDelayDashBoard AValue);
  // "seconds", "minute", "minutes", "hour", "hours" or "day", translated.
  static QString UnitText(TDelayDashBoard AValue);
  // The count of units, a blank and the unit: "30 minutes".
  static QString ToText(TDelayDashBoard AValue);
};

// Puts a cursor in force (the wait cursor by default) for its lifetime, through the installed
// cursor service; without one it does nothing.
class TCursorSaver {
public:
  explicit TCursorSaver(Qt::CursorShape ACursor = Qt::WaitCursor);
  ~TCursorSaver();
  TCursorSaver(const TCursorSaver&) = delete;
  TCursorSaver& operator=(const TCursorSaver&) = delete;

private:
  std::shared_ptr<ICursorService> FCursorService; // the service that set the cursor, if any
};

// Whether Excel and a 1C COM connector can be created, for the dialogs that need them.
class TCheckHelper {
public:
  bool IsExcelInstalled() const { return FIsExcelInstalled; }
  bool Is1CInstalled() const { return FIs1CInstalled; }
  // Runs both probes.
  void CheckAll();

private:
  bool FIsExcelInstalled = false;
  bool FIs1CInstalled = false;
};
