#pragma once

// Installs the dialogs the computations ask through: the open-file dialog (interactive runs only)
// and the options dialog. The source registry is the data module's.
void InstallWorkspaceServices(bool AInteractive);
// Removes what InstallWorkspaceServices installed, before the application object goes.
void UninstallWorkspaceServices();
