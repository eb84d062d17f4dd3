/*
 * Stores segments as name ids with their rows and finds a segment by name regardless of case. The
 * first lookup builds an index of folded-name hashes, sorted by hash and then by segment number,
 * which later lookups search.
 */
#include "SegmentStore.h"

#include <QHashFunctions>
#include <algorithm>

namespace {

std::size_t FoldedHash(QStringView AName) {
  return qHash(AName.toString().toCaseFolded());
}

} // namespace

TSegmentStore::TSegmentStore(std::shared_ptr<const TStringColumn> ATexts,
                             std::vector<TStringColumn::TId> ANames, std::vector<uint32_t> AOffsets,
                             TRowList ARows)
    : FTexts(std::move(ATexts)), FNames(std::move(ANames)), FOffsets(std::move(AOffsets)),
      FRows(std::move(ARows)), FCounts(FNames.size()), FSums(FNames.size()) {
  // Offsets such as 0, 1, 2 only repeat the segment number and are released. Equal counts alone
  // don't prove this: 0, 2, 2 also has two rows for two segments.
  if (FRows.size() == FNames.size() &&
      std::adjacent_find(FOffsets.begin(), FOffsets.end(),
                         [](uint32_t A, uint32_t B) { return B != A + 1; }) == FOffsets.end())
    std::vector<uint32_t>().swap(FOffsets);
}

std::optional<int> TSegmentStore::Find(QStringView AName, bool APreferExact) const {
  if (FByHash.empty() && !FNames.empty()) {
    FByHash.reserve(FNames.size());
    for (int segment = 0; segment < Count(); ++segment)
      FByHash.emplace_back(FoldedHash(Name(segment)), segment);
    std::sort(FByHash.begin(), FByHash.end());
  }
  const QString folded = AName.toString().toCaseFolded();
  const std::size_t hash = qHash(folded);
  // Segment numbers start at 0, so -1 sorts before each entry with this hash.
  auto it = std::lower_bound(FByHash.begin(), FByHash.end(), std::pair(hash, int32_t(-1)));
  std::optional<int> folding;
  // Different names can share a hash, so the names are compared too. With "abc" at 0 and "ABC" at
  // 3, looking up "ABC" gives 3 when exact is preferred, else 0.
  for (; it != FByHash.end() && it->first == hash; ++it) {
    const QStringView name = Name(it->second);
    if (APreferExact && name == AName)
      return it->second;
    if (!folding && name.toString().toCaseFolded() == folded) {
      folding = it->second;
      if (!APreferExact)
        break;
    }
  }
  return folding;
}
