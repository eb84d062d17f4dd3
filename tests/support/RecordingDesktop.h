#pragma once

#include "Desktop.h"

#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// A desktop that records what the program asks of it and answers from a script.
class TRecordingDesktop final : public IDesktop {
public:
  struct TMessage {
    TMessageKind Kind;
    QString Text;
  };
  struct TInput {
    QString Caption;
    QString Prompt;
    QString Value; // the prefilled value
  };

  bool OpenUrl(const QUrl& AUrl) override;
  void ShowMessage(TMessageKind AKind, const QString& AText) override;
  bool InputText(const QString& ACaption, const QString& APrompt, QString& AValue) override;
  bool SetClipboard(const QVariant& AValue) override;

  // The next input box answers AText, or is cancelled with std::nullopt; unscripted boxes
  // are cancelled.
  void AnswerInput(std::optional<QString> AText) { FInputAnswers.push_back(std::move(AText)); }

  std::vector<QUrl> OpenedUrls;
  std::vector<TMessage> Messages;
  std::vector<TInput> Inputs;
  std::vector<QVariant> Clipboard;

private:
  std::deque<std::optional<QString>> FInputAnswers;
};

// Installs a recording desktop for the life of the guard and restores the previous one.
class TScopedRecordingDesktop {
public:
  TScopedRecordingDesktop();
  ~TScopedRecordingDesktop();
  TScopedRecordingDesktop(const TScopedRecordingDesktop&) = delete;
  TScopedRecordingDesktop& operator=(const TScopedRecordingDesktop&) = delete;

  TRecordingDesktop* operator->() const { return FDesktop.get(); }
  TRecordingDesktop& operator*() const { return *FDesktop; }

private:
  std::shared_ptr<TRecordingDesktop> FDesktop;
  std::shared_ptr<IDesktop> FPrevious;
};
