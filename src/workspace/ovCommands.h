#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <utility>
#include <vector>

class TMainForm;

// A command of a command-line run: it works on the main form.
using TCommandProc = std::function<void(TMainForm& AMainForm)>;
using TCommandTable = std::vector<std::pair<QString, TCommandProc>>;

// The keys of the self tests; not commands: a self-test run is an interactive run.
inline constexpr QStringView SelfTestKeys[] = {u"test", u"testfull", u"testrlt"};

// The program's arguments after its own name (the command line of the run).
const QStringList& CommandLine();
void SetCommandLine(QStringList AArguments);

// True when AArgument is "/" or "-" followed by AKey, in any case.
bool IsSwitch(const QString& AArgument, QStringView AKey);
// True when an argument of the command line is the switch of AKey.
bool FindSwitch(QStringView AKey);
// True when AText is the switch of a command or of a self test.
bool IsKnownSwitch(const QString& AText);
// True when the command line holds the switch of a self test.
bool SelfTestGiven();

// The process-wide command table, in the order of registration.
const TCommandTable& Commands();
// Fills the command table with the program's commands.
void RegisterCommands();
// Replaces the command table (tests).
void SetCommands(TCommandTable ACommands);

// The key CommandGiven found last; empty before.
const QString& CurrentCommand();
// True, and the current command set, when the command line holds the switch of a command; the
// first key of the table that is found wins.
bool CommandGiven();
// Runs the current command; raises "Command %s not exist." when the table has no such key.
void ExecuteCommand(TMainForm& AMainForm);

// True when the run has no command: a user works with the window, the logger is open and
// progress is logged.
bool InteractiveRun();
void SetInteractiveRun(bool AValue);
