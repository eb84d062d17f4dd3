/*
 * Checks the shared error helpers and two value conversions. The helpers build their messages from
 * the class name of the object passed in, and most cases raise an exception whose text is
 * compared. The rest covers the stack carried by an exception, the replacement of null values and
 * the conversion of Unix seconds to a day number.
 */
#include "TestSupport.h"
#include "ovExceptions.h"
#include "ovGlobals.h"

#include <QMetaType>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace {

// The virtual destructor makes the class polymorphic, so the real class can be found through a
// base reference: the cases that pass base still expect "TFakeGrid".
class TGridBase {
public:
  virtual ~TGridBase() = default;
};

class TFakeGrid : public TGridBase {};

[[noreturn]] void FailInGetCells() {
  TovSysUtils::UnknownError(TFakeGrid(), "GetCells");
}

} // namespace

TEST(SysUtils, UniformMessages) {
  const TFakeGrid grid;
  const TGridBase& base = grid;
  const EUserReview review("m", "u");
  struct Case {
    std::function<void()> raise;
    const char* message;
  } const cases[] = {
      {[] { TovSysUtils::ValueNotSupported("ftChar", "ColumnKind"); },
       "ColumnKind ftChar is not supported"},
      {[] { TovSysUtils::ValueNotSupported(7, "X"); }, "X 7 is not supported"},
      {[&] { TovSysUtils::MethodNotImplemented(grid, "GetRowCount"); },
       "TFakeGrid.GetRowCount is not implemented"},
      {[&] {
         // The method text is copied as given, even with its parenthesis left open.
         TovSysUtils::MethodNotImplemented(
             base, "SetApiParams(const APortal, AUserName, ASecret: String");
       },
       "TFakeGrid.SetApiParams(const APortal, AUserName, ASecret: String is not implemented"},
      {[&] { TovSysUtils::UnknownError(base, "SetCells"); }, "TFakeGrid.SetCells Unknown Error"},
      {[&] { TovSysUtils::TypeNotSupportedError(base, "Export"); },
       "Export Type not supported: TFakeGrid"},
      {[&] { TovSysUtils::TypeNotSupportedError(review, "Show"); },
       "Show Type not supported: EUserReview"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageOf(c.raise), c.message);
}

TEST(SysUtils, MethodNotImplementedAtWarnLevelReturns) {
  // With true as the last argument the call returns instead of raising.
  EXPECT_NO_THROW(TovSysUtils::MethodNotImplemented(TFakeGrid(), "GetLastTime", true));
}

// The stack is examined in the handler, when the raising frames are already unwound, so it must
// have been recorded at the throw. It has to reach from the helper up to this test body.
TEST(SysUtils, RaisedErrorCarriesTheStackOfItsOrigin) {
  try {
    FailInGetCells();
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "Exception");
    const QString stack = e.StackTrace();
    EXPECT_TRUE(stack.contains("TovSysUtils::RaiseUnknownError")) << stack.toStdString();
    EXPECT_TRUE(stack.contains("RaisedErrorCarriesTheStackOfItsOrigin_Test::TestBody"))
        << stack.toStdString();
    return;
  }
  FAIL() << "nothing raised";
}

// An invalid variant and a typed null both give the fallback. Zero and an empty string are real
// values and stay.
TEST(SysUtils, NullToDefault) {
  const QVariant fallback(42);
  EXPECT_EQ(TovSysUtils::NullToDefault(QVariant(), fallback), fallback);
  EXPECT_EQ(TovSysUtils::NullToDefault(QVariant(QMetaType::fromType<QString>()), fallback),
            fallback);
  EXPECT_EQ(TovSysUtils::NullToDefault(QVariant(0), fallback), QVariant(0));
  EXPECT_EQ(TovSysUtils::NullToDefault(QVariant(QString("")), fallback), QVariant(QString("")));
}

TEST(SysUtils, UnixToDateTime) {
  // POSIX zone strings count west of Greenwich as positive, so "-3" means three hours ahead of
  // UTC.
  const TScopedEnv zone("TZ", "<+03>-3");
  struct Case {
    int64_t seconds;
    bool utc;
    double days;
  } const cases[] = {
      {0, true, 0},
      {0, false, 0},
      {86400, true, 25570.0},
      {1700000000, true, 25569.0 + 1700000000 / 86400.0},
      {1700000000, false, 25569.0 + (1700000000 + 3 * 3600) / 86400.0},
      {-86400, true, 25568.0},
      // 1899-12-29 06:00: before the zero day the fraction counts back from the date.
      {-2209226400, true, -1.25},
      // Seconds beyond the year 9999 (such as milliseconds taken for seconds) are no date.
      {1700000000000, true, 0},
      {1700000000000, false, 0},
      {std::numeric_limits<int64_t>::max(), true, 0},
      {std::numeric_limits<int64_t>::max(), false, 0},
      {std::numeric_limits<int64_t>::min(), false, 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TovSysUtils::UnixToDateTime(c.seconds, c.utc), c.days)
        << c.seconds << (c.utc ? " UTC" : " local");
}

TEST(SysUtils, NoApiErrorIsSuppressed) {
  for (const char* code : {"insufficient_scope", "PERMISSION_DENIED", "NO_AUTH_FOUND", ""})
    EXPECT_FALSE(IsSuppressedApiError(code, "Access denied")) << code;
}
