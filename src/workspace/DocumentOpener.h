#pragma once

#include "DocumentFrame.h"
#include "OpenQueue.h"

#include <memory>

// Opens a document for a tab of the main window: reads its project, then loads the engine and
// makes the frame that shows it.
class IDocumentOpener {
public:
  virtual ~IDocumentOpener() = default;
  // The project of the file AParams names, or null when nothing was opened; the opener has told
  // the user why.
  virtual std::unique_ptr<IPendingDocument> LoadDocument(const TOpenParams& AParams) = 0;
  // Loads the engine of a document LoadDocument gave and makes its frame; null when the load
  // gave nothing to show.
  virtual std::unique_ptr<TDocumentFrame> OpenInTab(std::unique_ptr<IPendingDocument> ADocument,
                                                    bool NoUser) = 0;
};

class TSettings;

// The opener of the program: projects shown in analysis frames.
std::unique_ptr<IDocumentOpener> CreateDocumentOpener(TSettings& ASettings);
