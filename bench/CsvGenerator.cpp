/*
 * Writes a reproducible sales table as delimited text. The TextColumns table drives the titles,
 * the cardinalities and the cells alike, which keeps all three in the same order. Write draws its
 * values from one TRandom seeded by the shape, so adding, removing or moving a draw changes the
 * data that follows. Rows gather in a memory buffer that goes to the file about a megabyte at a
 * time.
 */
#include "CsvGenerator.h"

#include <QFile>
#include <array>
#include <cmath>
#include <string>

namespace {

struct TTextColumn {
  const char* Title;
  const char* Prefix; // values are the prefix and a number
  int Cardinality;
};

// Twenty columns with the date and the amount: about 220 bytes a line.
constexpr std::array<TTextColumn, 18> TextColumns{{
    {"Won", "Won", 2},
    {"Pipeline", "Pipeline", 3},
    {"Stage", "Этап", 5},
    {"Channel", "Channel", 7},
    {"Segment", "Segment", 10},
    {"Month plan", "Plan", 12},
    {"Region", "Регион", 20},
    {"Source", "Source", 30},
    {"Department", "Department", 50},
    {"Campaign", "Campaign", 75},
    {"Manager", "Менеджер", 100},
    {"City", "City", 200},
    {"Product group", "Group", 300},
    {"Partner", "Partner", 500},
    {"Product", "Product", 1000},
    {"Company", "Компания", 2000},
    {"Contact", "Contact", 5000},
    {"Customer", "Customer", 10000},
}};

// splitmix64: a small generator whose sequence is the same on every platform.
class TRandom {
public:
  explicit TRandom(uint64_t seed) : FState(seed) {}
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them into the range from
  // 0 up to but not including 1.
  double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }
  // Half the draws are skewed towards small indexes, as real categories are; the other half are
  // uniform, so every value occurs.
  int Index(int count) {
    // The first draw picks the branch. The product of two draws leans towards 0: 0.5 and 0.5 with
    // a count of 100 give index 25, where a single 0.5 gives 50.
    const double u = Uniform() < 0.5 ? Uniform() : Uniform() * Uniform();
    return std::min(count - 1, int(count * u));
  }

private:
  uint64_t FState;
};

// Digits come out last first and are then appended in reverse. The do loop gives zero one digit,
// and 7 with minDigits 2 becomes "07". The buffer holds the 20 digits of the largest value;
// minDigits must not exceed 24.
void AppendNumber(std::string& out, uint64_t value, int minDigits = 1) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0 || n < minDigits);
  while (n > 0)
    out.push_back(digits[--n]);
}

// Civil date of a day number counted from 1970-01-01.
void AppendDate(std::string& out, int64_t days) {
  // Moves day 0 to 1 March of year 0, so that a leap day ends its year; 146097 is the days in 400
  // years. The divisions truncate, so the shifted number must not be negative. For 19358: 738826
  // days, era 5, doe 8341, yoe 22, doy 306, mp 10, which prints 01.01.2023.
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0 to February as 11, so January and February belong to the next
  // calendar year, which the year line adds back.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  AppendNumber(out, uint64_t(day), 2);
  out.push_back('.');
  AppendNumber(out, uint64_t(month), 2);
  out.push_back('.');
  AppendNumber(out, uint64_t(year), 4);
}

constexpr int64_t FirstDay = 19358; // 2023-01-01
// Offsets run from 0 to 729, so the last possible date is 2024-12-30.
constexpr int Days = 730;

} // namespace

QStringList TSalesCsvGenerator::ColumnTitles(const TSalesCsvShape& shape) {
  QStringList titles{QStringLiteral("Date"), QStringLiteral("Amount")};
  for (const TTextColumn& c : TextColumns)
    titles.append(QString::fromUtf8(c.Title));
  if (shape.CrmExport)
    titles << QStringLiteral("ID") << QStringLiteral("Title");
  return titles;
}

QList<int> TSalesCsvGenerator::Cardinalities(const TSalesCsvShape& shape) {
  QList<int> counts{0, 0};
  for (const TTextColumn& c : TextColumns)
    counts.append(c.Cardinality);
  if (shape.CrmExport)
    counts << int(shape.Rows) << int(shape.Rows);
  return counts;
}

qint64 TSalesCsvGenerator::Write(const QString& fileName, const TSalesCsvShape& shape) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return -1;
  TRandom random(shape.Seed);
  // The header goes through the same buffer as the rows, so it counts in the returned size and is
  // written even when there are no rows.
  std::string chunk = ColumnTitles(shape).join(QChar(shape.Delimiter)).toStdString() + '\n';
  qint64 written = 0;
  const auto flush = [&] {
    if (file.write(chunk.data(), qint64(chunk.size())) != qint64(chunk.size()))
      return false;
    written += qint64(chunk.size());
    chunk.clear();
    return true;
  };
  for (qint64 row = 0; row < shape.Rows; ++row) {
    AppendDate(chunk, FirstDay + int64_t(random.Uniform() * Days));
    chunk.push_back(shape.Delimiter);
    // The two draws less 1 lie between -1 and 1 and cluster at 0, so amounts run from about 665 to
    // 13,360 around 2,981. Whole cents let the amount be printed with integers: 298095 becomes
    // 2980.95.
    const auto cents =
        uint64_t(std::exp(8.0 + 1.5 * (random.Uniform() + random.Uniform() - 1.0)) * 100);
    AppendNumber(chunk, cents / 100);
    chunk.push_back('.');
    AppendNumber(chunk, cents % 100, 2);
    for (const TTextColumn& c : TextColumns) {
      chunk.push_back(shape.Delimiter);
      chunk.append(c.Prefix);
      chunk.push_back(' ');
      AppendNumber(chunk, uint64_t(random.Index(c.Cardinality) + 1));
    }
    // The title takes one more draw per row, so with the same seed the other columns differ from a
    // plain table after the first row.
    if (shape.CrmExport) {
      // Identifiers count up from a CRM's typical start; titles name the deal and its number.
      chunk.push_back(shape.Delimiter);
      AppendNumber(chunk, uint64_t(100000 + row));
      chunk.push_back(shape.Delimiter);
      chunk.append("Deal #");
      AppendNumber(chunk, uint64_t(row + 1));
      chunk.append(" for ");
      chunk.append(TextColumns.back().Prefix);
      chunk.push_back(' ');
      AppendNumber(chunk, random.Next() % 100000);
    }
    chunk.push_back('\n');
    // Tested only after a complete row, so the buffer can pass 1 MiB by part of a row.
    if (chunk.size() >= (1 << 20) && !flush())
      return -1;
  }
  // Writes the remainder, then empties QFile's own buffer so that a late write error still returns
  // -1.
  if (!flush() || !file.flush())
    return -1;
  return written;
}
