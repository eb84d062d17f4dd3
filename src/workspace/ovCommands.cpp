/*
 * Keeps the command line, the command table, the current key and the interactive flag in one
 * process-wide object and matches arguments against keys. Arguments and table have to be set
 * before CommandGiven is asked. It records the key that ExecuteCommand then looks up and runs on
 * the main form.
 */
#include "ovCommands.h"

#include "FormatText.h"
#include "MainForm.h"
#include "ovException.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

struct TCommandState {
  QStringList CommandLine;
  TCommandTable Commands;
  QString CurrentCommand;
  bool InteractiveRun = true;
};

// The local static is built on first use, so it is ready even for a caller that runs during static
// initialisation.
TCommandState& State() {
  static TCommandState state;
  return state;
}

} // namespace

const QStringList& CommandLine() {
  return State().CommandLine;
}

void SetCommandLine(QStringList AArguments) {
  State().CommandLine = std::move(AArguments);
}

bool IsSwitch(const QString& AArgument, QStringView AKey) {
  // The length test comes first, so an empty argument never reaches AArgument[0]. For the key
  // "multi" the argument needs 6 characters, as in "/MULTI" or "-multi".
  return AArgument.size() == AKey.size() + 1 && (AArgument[0] == u'/' || AArgument[0] == u'-') &&
         QStringView(AArgument).sliced(1).compare(AKey, Qt::CaseInsensitive) == 0;
}

bool FindSwitch(QStringView AKey) {
  const QStringList& arguments = CommandLine();
  return std::any_of(arguments.begin(), arguments.end(),
                     [AKey](const QString& AArgument) { return IsSwitch(AArgument, AKey); });
}

bool IsKnownSwitch(const QString& AText) {
  const TCommandTable& commands = Commands();
  return std::any_of(commands.begin(), commands.end(),
                     [&](const auto& ACommand) { return IsSwitch(AText, ACommand.first); }) ||
         std::any_of(std::begin(SelfTestKeys), std::end(SelfTestKeys),
                     [&](QStringView AKey) { return IsSwitch(AText, AKey); });
}

bool SelfTestGiven() {
  return std::any_of(std::begin(SelfTestKeys), std::end(SelfTestKeys), FindSwitch);
}

const TCommandTable& Commands() {
  return State().Commands;
}

void RegisterCommands() {
  SetCommands({
      {QStringLiteral("savetocsv"), [](TMainForm& AForm) { AForm.SaveToCSVFile(); }},
      {QStringLiteral("gsheet"), [](TMainForm& AForm) { AForm.ExportToGoogleSheet(); }},
      {QStringLiteral("sendemail"), [](TMainForm& AForm) { AForm.ExportToEMailCommand(); }},
      {QStringLiteral("scoring"), [](TMainForm& AForm) { AForm.ScoringCommand(); }},
      {QStringLiteral("listtocrm"), [](TMainForm& AForm) { AForm.ListToCRMCommand(); }},
      {QStringLiteral("multi"), [](TMainForm& AForm) { AForm.MultiCommand(); }},
  });
}

void SetCommands(TCommandTable ACommands) {
  State().Commands = std::move(ACommands);
}

const QString& CurrentCommand() {
  return State().CurrentCommand;
}

// The outer loop runs over the table, so "/multi /savetocsv" picks savetocsv, which is registered
// earlier. Without a match the previous current command stays.
bool CommandGiven() {
  for (const auto& [key, proc] : Commands())
    if (FindSwitch(key)) {
      State().CurrentCommand = key;
      return true;
    }
  return false;
}

void ExecuteCommand(TMainForm& AMainForm) {
  const TCommandTable& commands = Commands();
  // The key is looked up afresh, so a table replaced after CommandGiven decides what runs, or
  // whether this throws.
  const auto command = std::find_if(commands.begin(), commands.end(), [](const auto& ACommand) {
    return ACommand.first == CurrentCommand();
  });
  if (command == commands.end())
    throw Exception(FormatText(QStringLiteral("Command %s not exist."), {CurrentCommand()}));
  command->second(AMainForm);
}

bool InteractiveRun() {
  return State().InteractiveRun;
}

void SetInteractiveRun(bool AValue) {
  State().InteractiveRun = AValue;
}
