#pragma once

// A small engine filled the way the project loader fills it: a table of strings with a date, a
// manager, a stage, an amount and a multi-value column.

#include "KernelFin.h"
#include "QtPrinters.h"
#include "ovClock.h"
#include "ovException.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TKDXFilter;
class TKDXKdxFile;

struct TFixtureRow {
  QString Date; // yyyy-mm-dd or yyyy-mm-ddThh:mm, or empty
  QString Manager;
  QString Stage;
  QString Amount;
  QString Tags; // values separated by "|"
};

// The column titles of the fixture table, in order.
inline const QStringList FixtureTitles{"Date", "Manager", "Stage", "Amount", "Tags"};

// Fills the engine: the table, one column per title (Date the time column, Amount the money
// column, Tags a multi-value column), the row objects with All sorted by time, one segment per
// distinct text of Manager, Stage and Tags, the amounts in ranges, the standard ratios, the
// current period from the first to the last date with a base period of the same length before
// it, and the periods recalculated.
void LoadFixture(TFinance& AFin, const std::vector<TFixtureRow>& ARows);

// Six deals of Anna and Boris from 2 to 25 March 2023.
extern const std::vector<TFixtureRow> MarchDeals;
// Base period 1 to 10 March 2023, current period 11 to 20 March, compared, amounts in "$"; the
// periods recalculated.
void UseMarchPeriods(TFinance& AFin);

// An engine with a project file model of its own.
struct TFixtureEngine {
  TFixtureEngine();
  std::shared_ptr<TKDXKdxFile> KdxFile;
  std::unique_ptr<TFinance> Fin;
};

// A date (or date and time) of the fixture's form.
TDateTime FixtureDate(const QString& AIsoDate);

// Installs a fixed clock for the life of the guard.
class TClockGuard {
public:
  explicit TClockGuard(TDateTime ANow) { SetClock(std::make_shared<TFixedClock>(ANow)); }
  ~TClockGuard() { SetClock(nullptr); }
  TClockGuard(const TClockGuard&) = delete;
  TClockGuard& operator=(const TClockGuard&) = delete;
};

// A clock whose every reading is cancelled, as a user's cancel reaches code that asks for now.
class TCancellingClock final : public IClock {
public:
  TDateTime Now() const override { throw EAbort(); }
};

// A condition of a filter element of the fixture's project file.
struct TFixtureCondition {
  QString Column{};
  QStringList Segments{};
  TCondition Condition = TCondition::None;
  double Value = 0;
  QString ValueStr{};
  TValueDate ValueDate = TValueDate::None;
  TDateRange DateRange = TDateRange::None;
  bool ORCondition = false;
  bool Exclude = false;
  bool EmptyInclude = false;
};

// Appends a filter element with the conditions to the project's filters.
std::shared_ptr<TKDXFilter> AddFixtureFilter(TKDXKdxFile& AKdxFile, const QString& AName,
                                             const std::vector<TFixtureCondition>& AConditions);

// The indexes of the rows whose flag is set.
std::vector<int32_t> PassingRows(const TPassFlags& AFlags);
