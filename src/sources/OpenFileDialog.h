#pragma once

#include <QString>
#include <memory>

// Asks the user for a file to open. The widget library installs one over QFileDialog; without it
// (command-line runs, tests) nothing is chosen.
class IOpenFileDialog {
public:
  virtual ~IOpenFileDialog() = default;
  // AFilter in Qt's syntax ("CSV (*.csv);;Excel (*.xls *.xlsx)"). The chosen file, or empty
  // when the user cancels.
  virtual QString GetOpenFileName(const QString& AFilter, const QString& ADefaultSuffix,
                                  const QString& AInitialDir) = 0;
};

// The installed dialog, or none (main thread only).
std::shared_ptr<IOpenFileDialog> OpenFileDialog();
// Installs ADialog (nullptr: none) and returns the one it replaces.
std::shared_ptr<IOpenFileDialog> SetOpenFileDialog(std::shared_ptr<IOpenFileDialog> ADialog);

// An open-dialog filter of "caption|masks" pairs joined by "|" ("CSV(*.csv)|*.csv"), masks
// separated by ";", in Qt's syntax ("CSV (*.csv)"; pairs joined by ";;").
QString FilterToQtFilter(const QString& AFilter);
