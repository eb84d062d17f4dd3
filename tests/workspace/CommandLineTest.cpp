/*
 * Checks how program arguments become a command, a self-test flag and the documents opened at
 * start. SetCommandLine keeps the arguments in state that CommandGiven, CurrentCommand,
 * SelfTestGiven and ExecuteCommand read, so it has to run before them. StartDocuments and
 * HandOffText get their arguments as parameters instead. Two tables of cases drive the recognition
 * of switches and the choice of documents.
 */
#include "MainBlock.h"
#include "StartDocuments.h"
#include "WorkspaceTestSupport.h"
#include "ovCommands.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class CommandLineTest : public WorkspaceTest {};

// Command and SelfTest are separate answers: a self-test switch gives SelfTest true and Command
// false. CurrentCommand is expected in small letters without its slash or dash, and is compared
// only where Command is true.
struct TSwitchCase {
  const char* Name;
  QStringList Arguments;
  bool Command;
  const char* CurrentCommand;
  bool SelfTest;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the bytes of the struct.
void PrintTo(const TSwitchCase& c, std::ostream* os) {
  *os << c.Name;
}

class SwitchCases : public CommandLineTest, public testing::WithParamInterface<TSwitchCase> {};

TEST_P(SwitchCases, AreRecognisedOnlyAsArgumentsOfTheirOwn) {
  const TSwitchCase& c = GetParam();
  SetCommandLine(c.Arguments);
  ASSERT_EQ(CommandGiven(), c.Command);
  if (c.Command) {
    EXPECT_EQ(CurrentCommand().toStdString(), c.CurrentCommand);
  }
  EXPECT_EQ(SelfTestGiven(), c.SelfTest);
}

// In table_order_wins the arguments are /multi and then /gsheet, yet gsheet is expected: the order
// of the known commands decides, not that of the arguments. Names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchCases,
    testing::Values(
        TSwitchCase{"slash_capitals", {"a.kdx", "/SAVETOCSV", "out.csv"}, true, "savetocsv", false},
        TSwitchCase{"dash_small", {"a.kdx", "-savetocsv"}, true, "savetocsv", false},
        TSwitchCase{"mixed_case", {"a.kdx", "-SendEmail", "x@y.z"}, true, "sendemail", false},
        TSwitchCase{"first_argument", {"/multi"}, true, "multi", false},
        TSwitchCase{"bare_word", {"a.kdx", "savetocsv"}, false, "", false},
        TSwitchCase{"longer_word", {"a.kdx", "/savetocsvx"}, false, "", false},
        TSwitchCase{"inside_first_argument", {"a.kdx;/savetocsv"}, false, "", false},
        TSwitchCase{"self_test", {"/testfull", "/home/user/tests"}, false, "", true},
        TSwitchCase{"self_test_dash", {"x", "-TESTRLT"}, false, "", true},
        TSwitchCase{"table_order_wins", {"x", "/multi", "/gsheet"}, true, "gsheet", false},
        TSwitchCase{"none", {}, false, "", false}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(CommandLineTest, CommandRunsOnTheMainFormAndAnUnknownOneIsReported) {
  int runs = 0;
  SetCommands({{QStringLiteral("probe"), [&](TMainForm&) { ++runs; }}});
  SetCommandLine({QString(), QStringLiteral("-probe")});
  ASSERT_TRUE(CommandGiven());
  ExecuteCommand(Form());
  EXPECT_EQ(runs, 1);

  // The command line still names probe, so the same call now fails on the emptied table. The
  // lambda that refers to the local runs is no longer reachable either.
  SetCommands({});
  try {
    ExecuteCommand(Form());
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Command probe not exist."));
  }
}

struct TDocumentsCase {
  const char* Name;
  QStringList Arguments;
  bool OpenLastAutomatic;
  int OpenedProjectsCount;
  int RecentCount;
  QStringList Expected;
  // In the reopening cases this is true exactly where the recent list is longer than the names
  // reopened: 3 of 10 gives true, 2 of 2 gives false.
  bool EndsStart;
};

void PrintTo(const TDocumentsCase& c, std::ostream* os) {
  *os << c.Name;
}

class DocumentsCases : public CommandLineTest,
                       public testing::WithParamInterface<TDocumentsCase> {};

QList<TTalDoc> Recent(int ACount) {
  QList<TTalDoc> docs;
  for (int i = 0; i < ACount; ++i)
    docs += TTalDoc(QStringLiteral("/data/r%1.kdx").arg(i));
  return docs;
}

QStringList RecentNames(int ACount) {
  QStringList names;
  for (const TTalDoc& doc : Recent(ACount))
    names += doc.FullName;
  return names;
}

TEST_P(DocumentsCases, ComeFromTheFirstArgumentOrTheLastRun) {
  const TDocumentsCase& c = GetParam();
  const TStartDocuments documents = StartDocuments(c.Arguments, c.OpenLastAutomatic,
                                                   c.OpenedProjectsCount, Recent(c.RecentCount));
  EXPECT_EQ(documents.FileNames, c.Expected);
  EXPECT_EQ(documents.EndsStart, c.EndsStart);
}

// The first argument is split at semicolons; empty pieces and known switches drop out, whatever
// their letter case. Reopening needs OpenLastAutomatic and an empty or absent first argument, and
// takes the smallest of the opened count, the recent count and ten: 12 opened and 11 recent give
// 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsCases,
    testing::Values(
        TDocumentsCase{"two_names", {"a.kdx;b.csv"}, false, 0, 0, {"a.kdx", "b.csv"}, false},
        TDocumentsCase{"absolute_path",
                       {"/home/user/Deals.kdx"},
                       false,
                       0,
                       0,
                       {"/home/user/Deals.kdx"},
                       false},
        TDocumentsCase{"switches_and_empty_pieces",
                       {"/home/u/a.kdx;;/savetocsv;-TESTFULL;/Multi;b c.xls"},
                       false,
                       0,
                       0,
                       {"/home/u/a.kdx", "b c.xls"},
                       false},
        TDocumentsCase{
            "unknown_switch_is_a_name", {"/nocommand"}, false, 0, 0, {"/nocommand"}, false},
        TDocumentsCase{"first_argument_before_last_run",
                       {"a.kdx", "/savetocsv"},
                       true,
                       5,
                       5,
                       {"a.kdx"},
                       false},
        TDocumentsCase{
            "empty_first_argument_reopens", {"", "/savetocsv"}, true, 2, 5, RecentNames(2), true},
        TDocumentsCase{"no_arguments_no_reopening", {}, false, 3, 10, {}, false},
        TDocumentsCase{"reopens_the_newest", {}, true, 3, 10, RecentNames(3), true},
        TDocumentsCase{"reopens_nothing_after_none_open", {}, true, 0, 10, {}, true},
        TDocumentsCase{"reopens_all_within_the_limit", {}, true, 4, 2, RecentNames(2), false},
        TDocumentsCase{"reopens_at_most_ten", {}, true, 12, 11, RecentNames(10), true}),
    [](const auto& AInfo) { return std::string(AInfo.param.Name); });

TEST_F(CommandLineTest, HandOffTextIsTheTrimmedFirstArgumentWithItsFolder) {
  // An argument of blanks alone gives an empty text and is not resolved to the current folder, as
  // a relative name is after trimming.
  EXPECT_EQ(HandOffText({}), QString());
  EXPECT_EQ(HandOffText({QStringLiteral(" \t ")}), QString());
  EXPECT_EQ(HandOffText({QStringLiteral("  /home/u/Deals.kdx \n"), QStringLiteral("x")}),
            QStringLiteral("/home/u/Deals.kdx"));
  EXPECT_EQ(HandOffText({QStringLiteral(" Deals.kdx ")}),
            QDir::current().absoluteFilePath(QStringLiteral("Deals.kdx")));
}

} // namespace
