#pragma once

#include <QString>
#include <QStringList>

class TSingleInstance;

// The program: decides between an interactive and a command-line run, keeps interactive runs to
// one instance per user, opens the logger, shows the splash and runs the main loop. Answers the
// process's exit code.
int RunMainBlock(int& argc, char** argv);

// Takes part in the single instance when the run is interactive and no self test: true when
// this process goes on (as the running instance, or by itself), false when it handed its
// document to the running instance and ends.
bool StartSingleInstance(TSingleInstance& AInstance);

// The text a later start hands over: its first argument, absolute where it is a relative path
// (the running instance works in another folder); empty without one.
QString HandOffText(const QStringList& AArguments);
