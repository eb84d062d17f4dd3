/*
 * Loads the shipped Russian dictionary, fills a set of message texts from it and compares each
 * with its English default, then checks a few exact translations.
 */
#include "ovConstants.h"
#include "ovTranslate.h"

#include <gtest/gtest.h>

namespace {

// The shipped Russian file translates every message text, with the placeholders of its default.
TEST(GlobalStringsRussian, ShippedFileTranslatesEveryMessageText) {
  TTranslate engine(QStringLiteral(CORVEX_SOURCE_DIR "/resources/Translations/Русский.txt"),
                    QStringLiteral("English"));
  engine.SetLanguage(QStringLiteral("Русский"));
  TGlobalStrings texts;
  FillGlobalStrings(engine, TranslateBelowSection, false, texts);

  for (const TGlobalStringDef& def : GlobalStringDefs()) {
    // With nothing but a placeholder there is nothing to translate, so this text may equal its
    // default.
    if (def.Default == u"%s") // a bare address
      continue;
    // Field is a pointer to member, so one table entry reads the same text from both sets.
    EXPECT_NE(texts.*def.Field, GlobalStringsEnglish.*def.Field)
        << "untranslated: " << def.Name.toString().toStdString();
  }
  EXPECT_EQ(texts.Total, "Итого");
  EXPECT_EQ(texts.GettingDealListCounter, "Получение списка сделок (%d/%d)");
  EXPECT_EQ(texts.AmoCrmApiExceptionMessage, "Код: %d\r\nСообщение: %s");
  EXPECT_EQ(texts.AnyQuestions, "Есть вопросы? Пишите нам: support@corvex-analytics.com");
  // Minutes and M are separate fields that share one abbreviation.
  const QStringList units = {texts.Minutes, texts.Seconds, texts.Hours,
                             texts.D,       texts.Years,   texts.M};
  EXPECT_EQ(units, QStringList({"м", "с", "ч", "д", "г", "м"}));
}

} // namespace
