#pragma once

// A connection dialog whose answer the test sets; it records the editing flag of each run.

#include "ovDataSourceTypes.h"

#include <memory>
#include <vector>

class TScriptedDocumentDialog final : public IDocumentDialog {
public:
  static inline bool Confirm = true;
  static inline std::vector<bool> Executed; // the AIsEditing of each run

  void SetDocument(std::shared_ptr<TDocument> ADocument) override { FDocument = ADocument; }
  std::shared_ptr<TDocument> GetDocument() const override { return FDocument; }
  bool Execute(bool AIsEditing) override {
    Executed.push_back(AIsEditing);
    return Confirm;
  }
  bool ExecuteAndLoadEntity(const TovEntityBundle&) override { return false; }
  bool Relogin() override { return false; }

private:
  std::shared_ptr<TDocument> FDocument;
};
