// Both workbook readers on any bytes (the first bytes pick the reader, as for a file): a damaged
// or hostile workbook must be refused with EWorkbookError, never crash, and a workbook read must
// answer for every cell of every sheet.

#include "FuzzSupport.h"
#include "WorkbookFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzInitialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const std::unique_ptr<ISheet> book = OpenWorkbook(FuzzInputFile(data, size, ".xlsx"));
    for (int s = 0; s < book->SheetCount(); ++s) {
      book->SetActiveSheet(s);
      if (book->ActiveSheet() != s)
        std::abort();
      for (int r = 1; r <= std::min(book->RowCount(), 200); ++r)
        for (int c = 1; c <= std::min(book->ColCount(), 50); ++c) {
          book->DisplayedText(r, c);
          if (!book->MergedRange(r, c).Contains(r, c))
            std::abort();
        }
    }
  } catch (const EWorkbookError&) {
    // A refused file is a sound answer.
  }
  return 0;
}
