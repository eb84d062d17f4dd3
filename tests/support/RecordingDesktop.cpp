/*
 * Keeps each desktop call in a public list and answers input boxes from a queue, while the scoped
 * guard swaps such a desktop in and out.
 */
#include "RecordingDesktop.h"

bool TRecordingDesktop::OpenUrl(const QUrl& AUrl) {
  OpenedUrls.push_back(AUrl);
  return true;
}

void TRecordingDesktop::ShowMessage(TMessageKind AKind, const QString& AText) {
  Messages.push_back({AKind, AText});
}

bool TRecordingDesktop::InputText(const QString& ACaption, const QString& APrompt,
                                  QString& AValue) {
  // Recorded before AValue is overwritten, to keep the prefilled text.
  Inputs.push_back({ACaption, APrompt, AValue});
  if (FInputAnswers.empty())
    return false;
  const std::optional<QString> answer = std::move(FInputAnswers.front());
  FInputAnswers.pop_front();
  if (!answer)
    return false;
  AValue = *answer;
  return true;
}

bool TRecordingDesktop::SetClipboard(const QVariant& AValue) {
  Clipboard.push_back(AValue);
  return true;
}

// FDesktop is declared before FPrevious, so it exists when SetDesktop takes it.
TScopedRecordingDesktop::TScopedRecordingDesktop()
    : FDesktop(std::make_shared<TRecordingDesktop>()), FPrevious(SetDesktop(FDesktop)) {}

TScopedRecordingDesktop::~TScopedRecordingDesktop() {
  SetDesktop(FPrevious);
}
