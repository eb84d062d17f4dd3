#pragma once

// The table of an HTML page, found in one linear pass with the meaning of the patterns
// "^.*<table.*?>(.*?)</table>", "<tr.*?>(.*?)</tr>" and "<t[dh].*?>(.*?)</t[dh]>" (letter case
// ignored, across lines): the last "<table" start tag that has a "</table>" after it gives the
// text up to the first "</table>" after the tag; its rows and their cells follow in order.

#include <QStringView>
#include <vector>

struct THtmlTable {
  // The cells of the first row; rows with another number of cells are left out.
  int Columns = 0;
  // The kept rows, row-major, each cell as it stands in the page (tags and references kept).
  // A row whose cells are all empty is left out.
  std::vector<QStringView> Cells;
  // Rows found in the table, kept or not.
  int RowsFound = 0;
  // False when the page has no complete table.
  bool Found = false;
};

THtmlTable ScanHtmlTable(QStringView APage);
