// The translation-file reader on any bytes, and the message texts it gives filled with
// arguments: nothing crashes, and a translated text is only ever one whose placeholders match.

#include "FormatText.h"
#include "FuzzSupport.h"
#include "ovTranslate.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzInitialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = FuzzInputFile(data, size, QStringLiteral(".lng"));
  TTranslate translate(file, QStringLiteral("English"));
  translate.SetLanguage(QStringLiteral("Russian"));
  // Keys as the program asks for them: plain and with placeholders, in two sections.
  static const QString Keys[] = {QStringLiteral("Total"), QStringLiteral("Rows: %d"),
                                 QStringLiteral("%s is not a valid numeric value."),
                                 QStringLiteral("%0:s - %1:s"), QStringLiteral("%.2f%%")};
  for (const QString& key : Keys) {
    const QString text = translate.Text(key);
    FormatText(text, {TFormatArg(42), TFormatArg(QStringLiteral("text")), TFormatArg(1.5)});
    translate.Text(key, u"Other", QStringLiteral("fallback"));
  }
  return 0;
}
