#pragma once

#include "ovEnum.h"
#include "ovException.h"
#include "ovFunctions.h"
#include "ovTranslate.h"
#include "ovTypes.h"

#include <QDomElement>
#include <QString>
#include <cstdint>
#include <map>

// What a CRM load or report is about.
OV_ENUM(TovEntityType, uint8_t, Void, Deals, Leads, Contacts, Companies, Tasks, Activities,
        EventsAmoStyle, EventsRealExisted, StatusesBitrix)
OV_ENUM(TovReportSpecification, uint8_t, Plain, StatusesClosed)

// The name of an enumeration value, translated when asked; empty outside the enumeration.
template <typename E> QString EnumToString(E AValue, bool ATranslate) {
  if (!EnumInRange<E>(EnumOrdinal(AValue)))
    return {};
  const QString name = EnumName(AValue);
  return ATranslate ? TranslateText(name) : name;
}

// An entity kind with a sub-kind and a report definition, such as deals with their status
// events.
struct TovEntityBundle {
  TovEntityType Typ = TovEntityType::Void;
  TovEntityType SubType = TovEntityType::Void;
  TovReportSpecification Specification = TovReportSpecification::Plain;

  static TovEntityBundle
  Create(TovEntityType AType, TovEntityType ASubType = TovEntityType::Void,
         TovReportSpecification ASpecification = TovReportSpecification::Plain) {
    return {AType, ASubType, ASpecification};
  }

  // The bundle named by the attributes "EntityType", "SubEntityType" and "BundleSpecification"
  // of a node; a missing attribute or an unknown name gives Void or Plain.
  static TovEntityBundle FromNodeAttributes(const QDomElement& AReportNode);

  // The names of Typ, of SubType unless Void, and of Specification unless Plain, joined by
  // blanks (empty for a Void type); each name translated when ALocalize is set.
  QString GetReportTitle(bool ALocalize) const;

  bool operator==(const TovEntityBundle&) const = default;
};

// An entity bundle that an operation cannot handle.
class ENotSupported : public Exception {
public:
  explicit ENotSupported(const TovEntityBundle& ABundle);
  QString ClassName() const override { return QStringLiteral("ENotSupported"); }
};

// One status of a CRM pipeline.
struct TCrmStatus {
  int64_t PipelineId = 0;
  TCrmStatusPhase Completeness = TCrmStatusPhase::Unknown;
  int64_t Id = 0;
  QString Caption;
  int32_t Sort = 0;
  QString Color;

  // The status's sort, 0 for no status.
  static int32_t SafeGetSort(const TCrmStatus* AStatus) { return AStatus ? AStatus->Sort : 0; }
};

// The statuses of a CRM account by id. Enumeration runs in ascending id, so every walk over the
// statuses gives the same result in every run.
class TCrmStatusDictionary {
public:
  using TMap = std::map<int64_t, TCrmStatus>;

  // Adds the status under its id, replacing a status of the same id.
  TCrmStatus& AddOrSetValue(TCrmStatus AStatus);
  // The status of that id, or nullptr.
  const TCrmStatus* Find(int64_t AId) const;
  TCrmStatus* Find(int64_t AId);
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }

  // The status of the smallest sort above ASort; of several with that sort the one of the
  // smallest id. False, with AStatus null, when no status sorts above ASort.
  bool NextBySort(int32_t ASort, const TCrmStatus*& AStatus) const;

  TMap::const_iterator begin() const { return FItems.begin(); }
  TMap::const_iterator end() const { return FItems.end(); }

private:
  TMap FItems;
};

// The semantics of a Bitrix24 status; stored as these names.
OV_ENUM(TB24Semantics, uint8_t, process, failure, success, apology)

struct TCrmStat {
  int32_t Sort = 0;
  QString Color;
  TB24Semantics Semantics = TB24Semantics::process;
  QString Title;

  // Colour, sort and title; the semantics from the member "SEMANTICS" of "EXTRA" in AJson when
  // that names one of the semantics, else process.
  static TCrmStat Create(const QString& AColor, int32_t ASort, const TJson& AJson = nullptr,
                         const QString& ATitle = {});
  static TCrmStat FromCrmStatus(const TCrmStatus& ACrmStatus);
};

// Column labels: a label may name the table of its field ("Deals:TITLE") and carry the column
// kind after "#" ("Amount #ftMoney"). Kind names are matched ignoring case.

// Splits "table:field" at the first ":"; without ":", or with nothing after it, the field is the
// whole path and the table empty.
void SplitFieldPath(const QString& APath, QString& AField, QString& ATable);
// Cuts the label at the first "#": the name is the trimmed text before it, the kind the one named
// after it (ftUnknown for no kind name). Without "#" the name is the whole label, kind ftUnknown.
void SplitFieldTypeSuffix(const QString& ALabel, QString& AName, TFieldType& AFieldType);
// Both: "Deals:TITLE #ftString" gives the table Deals, the field TITLE and the kind ftString.
void ParseColumnLabel(const QString& ALabel, TFieldType& AFieldType, QString& ATable,
                      QString& AField);

// The translation of a title; when it has none and ASplitWords is set, the translation of the
// title split into words before its inner capitals ("DealStage" as "Deal Stage").
QString TranslateFieldTitle(const QString& ATitle, bool ASplitWords);
