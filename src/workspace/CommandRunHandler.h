#pragma once

// The exception handler of command-line runs: no dialog; an error goes to standard error and
// ends the run with exit code 1 (an abort stays silent).
void InstallCommandRunHandler();
// True when an error reached the handler.
bool CommandRunFailed();
