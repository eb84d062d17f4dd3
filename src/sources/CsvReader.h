#pragma once

#include "FileText.h"
#include "StringTable.h"

#include <QChar>
#include <QStringList>
#include <QStringView>
#include <algorithm>

struct TCsvDelimiter {
  QChar Delimiter = u';';
  int Columns = 1;
};

struct TCsvReadStats {
  QString Encoding;
  QChar Delimiter;
  int Columns = 0;
  qsizetype Lines = 0;            // lines of the file
  qsizetype Rows = 0;             // rows kept, the title row included
  qsizetype DroppedLines = 0;     // non-empty records whose field count is not Columns
  qsizetype FirstDroppedLine = 0; // line number (from 1) where the first of them starts
};

// Splits CSV text into rows of fields. The delimiter and the quote character are ASCII.
//
// Lines end at CR LF, CR or LF; in a file whose line ends are mostly CR LF a bare LF belongs to
// its field and reads as a blank. A field that starts with the quote character (blanks before it
// aside) is quoted up to the closing quote; a doubled quote inside stands for one, and a line
// break inside reads as a blank. Each record is trimmed of blanks and control characters, except
// a tab or other control-character delimiter, and loses a U+FEFF at its start. Empty records are
// skipped; records with a field count other than the column count are dropped (a record with one
// more field, the last one empty, keeps its other fields).
class TCsvReader {
public:
  // The delimiter value that asks for detection: the delimiter and the column count are then
  // guessed from the records that start in at most 101 lines about a third into the file, so
  // files of fewer than three lines load nothing. With any other delimiter the first record
  // gives the column count.
  static constexpr QChar AutoDelimiter = u';';

  // The text is read in parts of at least this many characters (or bytes of UTF-8), in
  // parallel; the parts do not change what is read.
  static constexpr size_t DefaultPartSize = size_t(1) << 20;

  TCsvReader(QChar delimiter, QChar quoteChar, size_t partSize = DefaultPartSize)
      : FDelimiter(delimiter), FQuoteChar(quoteChar), FPartSize(std::max<size_t>(partSize, 1)) {}

  // Appends the rows kept to the table, in file order; the first is the row of column titles.
  // A text passed by move gives its memory back as the reading passes on, part by part, and is
  // freed once every part of it is read, before the last are merged.
  TCsvReadStats Read(TFileText text, TStringTable& table) const;

private:
  QChar FDelimiter;
  QChar FQuoteChar;
  size_t FPartSize;
};

// The delimiter and field count that split the most lines alike, each record split as the load
// splits it. Candidates and weights: tab 10, ";" 10, "|" 10, "," 3, blank 5; a pair scores its
// weight for every line of each record it splits into that many fields (2 to 100), and ties go
// to the pair that reached the score first. The blank wins only when it also splits more lines
// than the best other pair. ";" with 1 column when nothing splits.
TCsvDelimiter DetectDelimiter(const QStringList& records, QChar quoteChar);
