/*
 * Checks the table of message texts, their English defaults and how a dictionary replaces them.
 * The table links each name and default to a field through a pointer to member, so tests can walk
 * the fields in a loop. Support addresses are read from shared, changeable settings when a set of
 * texts is constructed, so a test that changes them must put them back.
 */
#include "TestSupport.h"
#include "ovConstants.h"
#include "ovTranslate.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString English = QStringLiteral("English");

// Compares through the table, so a field without a table entry would go unnoticed.
bool SameTexts(const TGlobalStrings& a, const TGlobalStrings& b) {
  for (const TGlobalStringDef& def : GlobalStringDefs())
    if (a.*def.Field != b.*def.Field)
      return false;
  return true;
}

TEST(GlobalStrings, TableHoldsEveryFieldInDeclarationOrder) {
  const std::span<const TGlobalStringDef> defs = GlobalStringDefs();
  // Stops here on a wrong size, since the lines below index into the table. Adding or removing a
  // text means changing this number.
  ASSERT_EQ(defs.size(), 455u);
  EXPECT_EQ(defs.front().Name, u"AllStatistics");
  EXPECT_EQ(defs[1].Name, u"All");
  EXPECT_EQ(defs.back().Name, u"ClosingDate");
  QSet<QString> names;
  for (const TGlobalStringDef& def : defs) {
    EXPECT_FALSE(def.Default.isEmpty()) << def.Name.toString().toStdString();
    names.insert(def.Name.toString());
  }
  // The set drops duplicates, so equal sizes prove that the names are unique.
  EXPECT_EQ(names.size(), qsizetype(defs.size()));
}

TEST(GlobalStrings, HoldEnglishDefaultsFromProgramStart) {
  EXPECT_EQ(GlobalStrings.Total, "Total");
  EXPECT_EQ(GlobalStrings.CurrentPeriod, "Total");
  EXPECT_EQ(GlobalStrings.AmoCrmApiExceptionMessage, "Code: %d\r\nMessage: %s");
  EXPECT_EQ(GlobalStrings.RatioSumWillBeHidden2,
            "Decision 1: select the \"Sum\" option in the settings #13 Decision 2: use the "
            "\"SumParam\" attribute inside the <Ratio ../> tag.");
  EXPECT_TRUE(SameTexts(GlobalStrings, GlobalStringsEnglish));
  EXPECT_TRUE(SameTexts(GlobalStrings, TGlobalStrings()));
}

TEST(GlobalStrings, AddressesAreConfigurationValues) {
  const TGlobalStrings texts;
  EXPECT_EQ(texts.DevMail, "Email developers at support@corvex-analytics.com");
  EXPECT_EQ(texts.HelpOnline, "corvex-analytics.com/help");
  EXPECT_TRUE(texts.AuthError.contains(u"support@corvex-analytics.com"));

  // A copy, not a reference, so it still holds the old addresses after the change below.
  const TMessageAddresses saved = MessageAddresses();
  MessageAddresses().SupportMail = QStringLiteral("help@example.org");
  const TGlobalStrings changed;
  // Restored right after construction, so that texts built by other tests get the usual addresses.
  MessageAddresses() = saved;
  EXPECT_EQ(changed.AnyQuestions, "Any questions? Write us at help@example.org");
  EXPECT_EQ(changed.SetUpEmail,
            "If you need help with the mail settings, write to help@example.org.");
}

// Filling with the flag set and filling through an engine whose language is English must give the
// same texts.
TEST(GlobalStrings, EnglishGivesTheDefaults) {
  const TTranslate engine(QString(), English);
  TGlobalStrings translated;
  TGlobalStrings english;
  FillGlobalStrings(engine, TranslateBelowSection, true, english);
  FillGlobalStrings(engine, TranslateBelowSection, false, translated);
  EXPECT_TRUE(SameTexts(translated, english));
  EXPECT_TRUE(SameTexts(translated, GlobalStringsEnglish));
  const QStringList units = {translated.Minutes, translated.Seconds, translated.Hours,
                             translated.D,       translated.Years,   translated.M};
  EXPECT_EQ(units, QStringList({"m", "s", "h", "d", "y", "m"}));
}

// Entries are looked up by the default text, not by field name, so the single entry for "Total"
// changes both Total and CurrentPeriod. A text without an entry, such as Average, keeps its
// default.
TEST(GlobalStrings, TranslatedFromTheDictionary) {
  const QString dictionary = QStringLiteral(u"Total=Итого\n"
                                            "Code: %d=Код: %d\n"
                                            "Message: %s=Сообщение: %s\n"
                                            "Next %d small=Следующие %s мелких\n"
                                            "Email developers at %s=Напишите разработчикам: %s\n");
  // QTemporaryDir deletes its folder when destroyed, so it is declared before the engine that uses
  // the file and outlives it.
  const QTemporaryDir dir;
  TTranslate engine(WriteDictionary(dir, QStringLiteral("Русский"), dictionary), English);
  engine.SetLanguage(QStringLiteral("Русский"));

  TGlobalStrings texts;
  FillGlobalStrings(engine, TranslateBelowSection, false, texts);
  EXPECT_EQ(texts.Total, "Итого");
  EXPECT_EQ(texts.CurrentPeriod, "Итого");
  EXPECT_EQ(texts.Bitrix24ApiExceptionMessage, "Код: %d\r\nСообщение: %s")
      << "a text of several lines is translated line by line";
  // The entry has %s where the default has %d; accepting it would make later formatting read a
  // number as a string.
  EXPECT_EQ(texts.SmallRate, "Next %d small") << "other placeholders: the default stays";
  // The entry is keyed by the text with %s, so the address is put in after translation.
  EXPECT_EQ(texts.DevMail, "Напишите разработчикам: support@corvex-analytics.com");
  EXPECT_EQ(texts.Average, "Average");
}

TEST(GlobalStrings, CheckMarks) {
  EXPECT_EQ(BoolToCheckMark(true), QString(QChar(0x2714)));
  EXPECT_EQ(BoolToCheckMark(false), QString(QChar(0x2610)));
}

} // namespace
