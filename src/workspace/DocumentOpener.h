#pragma once

#include "DocumentFrame.h"

#include <QString>
#include <memory>

// A file waiting to be opened in the main window.
struct TOpenParams {
  QString FileName;
  // Open without asking the user anything.
  bool NoUser = false;
};

// Opens a document for a tab of the main window: builds its project and the frame that shows it.
class IDocumentOpener {
public:
  virtual ~IDocumentOpener() = default;
  // The frame of the opened document, or null when nothing was opened; the opener has told the
  // user why.
  virtual std::unique_ptr<TDocumentFrame> OpenDocument(const TOpenParams& AParams) = 0;
};

// The opener of the program.
std::unique_ptr<IDocumentOpener> CreateDocumentOpener();
