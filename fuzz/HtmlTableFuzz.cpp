// The HTML table scan on any text: every kept row has the column count of the first row, and
// every cell is a part of the page.

#include "FuzzSupport.h"
#include "HtmlTableScan.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzInitialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString page = QString::fromUtf8(FuzzBytes(data, size));
  const THtmlTable table = ScanHtmlTable(page);
  if (table.Columns > 0 ? table.Cells.size() % size_t(table.Columns) != 0 : !table.Cells.empty())
    std::abort();
  for (QStringView cell : table.Cells)
    if (cell.data() < page.constData() ||
        cell.data() + cell.size() > page.constData() + page.size())
      std::abort();
  return 0;
}
