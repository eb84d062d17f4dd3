#pragma once

// Fills the source registry and installs the dialogs the computations ask through: the open-file
// dialog, the spreadsheet connection dialog and the options dialog. Command-line runs get neither
// of the first two; their projects load silently.
void InstallWorkspaceServices(bool AInteractive);
// Removes what InstallWorkspaceServices installed, before the application object goes.
void UninstallWorkspaceServices();
