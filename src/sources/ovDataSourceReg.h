#pragma once

// Registers the fixed table of source kinds with TDataManager, in the order that decides which
// kind a name matches first. Called once at start, before any connection form registers.
void RegisterDataSources();
