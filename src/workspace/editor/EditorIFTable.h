#pragma once

// The IF table of a custom ratio as plain rows: each row a range from its "From" (included) up
// to the "From" of the row above, with the ratio's value and evaluation in that range.

#include "FormatSettings.h"
#include "KDXRatio.h"

#include <QStringList>
#include <vector>

struct TIFRow {
  QString From;
  QString To; // shown only
  QString Value;
  QString Evaluation; // the evaluation's number

  friend bool operator==(const TIFRow&, const TIFRow&) = default;
};

// The rows the table has at least.
constexpr int IFTableRows = 12;

// The table of a ratio's ranges, highest lower bound first: enough rows for every range; a
// ratio without ranges gets the default table (from 100 "Good", below it "Bad").
std::vector<TIFRow> FillIFGrid(const TKDXCaseIF& ACases, const FormatSettings& AFormat);
// "Clear": the empty table.
std::vector<TIFRow> EmptyIFGrid();

// Rebuilds the ranges from the table: one per row whose "From" is a number, highest first;
// then the range without lower bound from the row below the last of those rows in the table,
// when the table has such a row.
void SaveIFGrid(const std::vector<TIFRow>& ARows, TKDXCaseIF& ACases,
                const FormatSettings& AFormat);

// The entries of the evaluation drop-down, in enumeration order; choosing entry k writes k.
QStringList EvaluationEntries();
// An evaluation cell's grade: its number when it is one of the grades, else None.
TEvaluation ReadEvaluation(QStringView AText);
