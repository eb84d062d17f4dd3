/*
 * Gives SQL statements three extra functions: markup removal, translation and working-time
 * counting. Each callback reads its arguments from TSQLFuncArgs and writes to TSQLFuncResult, and
 * RegisterFunctions hands the callbacks to TSQLiteFuncManager with their names and argument
 * counts. The working-time callback shares one calculator with the rest of the process, set up on
 * first use.
 */
#include "ovSQLEmbeddedFunctions.h"

#include "ovFunctions.h"
#include "ovSQLiteFuncManager.h"
#include "ovSettings.h"
#include "ovTranslate.h"
#include "ovWorkTime.h"

namespace {

void SQLStripTags(const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) {
  AResult.SetText(AArgs.IsNull(0) ? QString() : StripTags(AArgs.Text(0)));
}

void SQLTranslate(const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) {
  // No result is set here, which is how NULL stays NULL.
  if (AArgs.IsNull(0))
    return;
  const QString text = AArgs.Text(0);
  const TTranslate* engine = TranslateInstance();
  // Without a translation engine the text comes back unchanged.
  AResult.SetText(engine ? engine->Text(text, u"SQL", QString()) : text);
}

// The installed calculator, or one made from the settings' calendar and installed; nothing is
// installed when that fails.
std::shared_ptr<TCalculateWorkTime> Calculator() {
  if (std::shared_ptr<TCalculateWorkTime> installed = WorkTimeCalculator())
    return installed;
  const TSettings* settings = Settings();
  if (!settings)
    throw Exception(QStringLiteral("DurationWorkTime: the working calendar is not loaded"));
  auto calculator = std::make_shared<TCalculateWorkTime>(settings->WorkCalendar());
  SetWorkTimeCalculator(calculator);
  return calculator;
}

void SQLDurationWorkTime(const TSQLFuncArgs& AArgs, TSQLFuncResult& AResult) {
  const std::shared_ptr<TCalculateWorkTime> calculator = Calculator();
  const QString begin = AArgs.Text(0);
  const QString end = AArgs.IsNull(1) ? QString() : AArgs.Text(1);
  // A NULL end and an empty text both count as an open end, and Init has to run before
  // GetWorkingSec for them.
  if (end.isEmpty())
    calculator->Init();
  AResult.SetInt64(calculator->GetWorkingSec(begin, end));
}

} // namespace

void RegisterFunctions() {
  TSQLiteFuncManager::RegisterFunction(QStringLiteral("StripTags"), 1, SQLStripTags);
  TSQLiteFuncManager::RegisterFunction(QStringLiteral("DurationWorkTime"), 2, SQLDurationWorkTime,
                                       false);
  TSQLiteFuncManager::RegisterFunction(QStringLiteral("Translate"), 1, SQLTranslate);
}
