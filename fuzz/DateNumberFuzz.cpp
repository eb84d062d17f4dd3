// The date, time and number readers on any text, in several locales' settings. A date that
// reads is within the calendar, so it writes and splits without raising; Unix seconds that name
// a moment convert back to themselves.

#include "FloatText.h"
#include "FuzzSupport.h"
#include "ovDateUtils.h"

#include <QLocale>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Built once, on the first call, and then shared by all inputs. The default-constructed settings
// must stay first, because the fuzz target takes front() as its plain settings.
const std::vector<FormatSettings>& Settings() {
  static const std::vector<FormatSettings> settings = [] {
    std::vector<FormatSettings> result{FormatSettings()};
    for (const char* name :
         {"ru-RU", "en-US", "de-DE", "ar-EG", "ko-KR", "bg-BG", "hu-HU", "zh-CN"})
      result.push_back(FormatSettings::ForLocale(QLocale(QString::fromLatin1(name))));
    return result;
  }();
  return settings;
}

// Text that was refused arrives as an empty optional and passes. For a value, both writers run
// only to show that they don't raise: nothing here catches, so an exception would end the run as a
// finding.
void ExpectWithinCalendar(const std::optional<TDateTime>& AValue, const FormatSettings& ASettings) {
  if (!AValue)
    return;
  if (!TrySplitDateTime(*AValue))
    std::abort();
  DateTimeToStr(*AValue, ASettings);
  DateToStr(*AValue, ASettings);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzInitialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= sizeof(qint64)) {
    qint64 seconds = 0;
    // Copied rather than cast, since the fuzzer's buffer need not be aligned for a qint64. The
    // same bytes are read again below as text.
    std::memcpy(&seconds, data, sizeof seconds);
    if (const std::optional<TDateTime> moment = TryUnixSecondsToDateTime(seconds)) {
      // The moment must keep the exact second: a result even one second off stops the run.
      if (DateTimeToUnixSeconds(*moment) != seconds)
        std::abort();
    }
  }
  // Bytes that are not valid UTF-8 become replacement characters, so every input yields some text.
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const FormatSettings& settings : Settings()) {
    ExpectWithinCalendar(TryStrToDate(text, settings), settings);
    ExpectWithinCalendar(TryStrToTime(text, settings), settings);
    ExpectWithinCalendar(TryStrToDateTime(text, settings), settings);
  }
  const FormatSettings& plain = Settings().front();
  ExpectWithinCalendar(TryStrToDateTimeISO(text), plain);
  ExpectWithinCalendar(StrToDateTimeISO(text), plain);
  ExpectWithinCalendar(
      StrToDateTimeFmt(text, QStringLiteral("dd.mm.yyyy"), QStringLiteral("hh:nn:ss"), u':', u'.'),
      plain);
  // The result is dropped; this looks only for a crash or an exception with either decimal
  // separator.
  for (const QChar separator : {u'.', u','})
    TryTextToFloat(text, separator);
  return 0;
}
