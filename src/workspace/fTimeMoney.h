#pragma once

#include "TimeMoneyChoice.h"
#include "TimeMoneyOptions.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

// The options dialog ("Options") in its data mode: the date and sum columns and the columns to
// analyse of a loaded engine. What it shows and applies is a TTimeMoneyChoice.
class TfmTimeMoney final : public QDialog, public ITimeMoneyOptions {
  Q_OBJECT

public:
  explicit TfmTimeMoney(QWidget* AParent = nullptr);

  // Shows the choice for AKernel modally, or in silent mode applies it at once as if OK were
  // pressed. False without a loaded table, on cancel, or when no column is ticked.
  bool ExecuteCommon(TFinance& AKernel, bool ASilentMode,
                     const std::shared_ptr<IDocument>& ADocument) override;
  bool IsReloadRequired() const { return FIsReloadRequired; }

private:
  void CreateComponents();
  void Fill();
  void FillParameters();
  void cbTimeChange(int AIndex);
  void cbMoneyChange(int AIndex);
  void DoNotUseChange(QComboBox* ACombo, QCheckBox* ABox, int AUseIndex);
  bool Confirm();

  std::unique_ptr<TTimeMoneyChoice> FChoice;
  TFinance* FFin = nullptr;
  bool FIsReloadRequired = false;
  bool FIsFilling = false;

  QTabWidget* TabControl1;
  QComboBox* cbTime;
  QCheckBox* chbTimeDoNotUse;
  QComboBox* cbMoney;
  QCheckBox* chbMoneyDoNotUse;
  QLineEdit* edtType;
  QListWidget* lbParameters;
};
