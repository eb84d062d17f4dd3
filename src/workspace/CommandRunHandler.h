#pragma once

// Makes the run answer without dialogs, as command-line runs do: messages and unhandled errors
// go to standard error, and an unhandled error (an abort stays silent) ends the run with exit
// code 1. Nothing opens an address, asks for input or fills the clipboard.
void InstallCommandRunHandler();
// True when an unhandled error reached the handler.
bool CommandRunFailed();
