/*
 * Stores a column of texts as one id per row, with each distinct text kept once in FText. A text
 * passes through Intern, which looks it up in the hash index FSlots and adds it when new; FOffsets
 * marks where each text ends and FOccurrences counts the cells that use it. The index can be
 * dropped and is rebuilt from the texts when next needed. Row 0 is the title, held in FTitle and
 * left out of the counts.
 */
#include "StringColumn.h"

#include "ovException.h"

#include <array>
#include <cstring>
#include <limits>
#include <span>

namespace {

// A fast hash of the UTF-16 units, four at a time, with a final avalanche.
uint32_t HashOf(QStringView text) {
  constexpr uint64_t Multiplier = 0xBF58476D1CE4E5B9ull;
  const char16_t* p = text.utf16();
  std::size_t units = std::size_t(text.size());
  // The length takes part, so texts that differ only in trailing zero units start from different
  // states.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ units;
  for (; units >= 4; p += 4, units -= 4) {
    uint64_t k;
    // Copied because the text need not be aligned for a 64-bit read.
    std::memcpy(&k, p, sizeof k);
    h = (h ^ k) * Multiplier;
    h ^= h >> 31;
  }
  uint64_t k = 0;
  // Packs the last 0 to 3 units, the first one lowest: "ab" gives 0x00620061.
  for (std::size_t i = 0; i < units; ++i)
    k |= uint64_t(p[i]) << (16 * i);
  h = (h ^ k) * Multiplier;
  h ^= h >> 30;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return uint32_t(h);
}

bool SameText(QStringView a, QStringView b) {
  return a.size() == b.size() &&
         std::memcmp(a.utf16(), b.utf16(), std::size_t(a.size()) * sizeof(char16_t)) == 0;
}

// Ids collected to be appended a run at a time: append(run) takes each full run, and the rest on
// Flush.
template <typename F> class TIdRuns {
public:
  explicit TIdRuns(F append) : FAppend(std::move(append)) {}

  // Nothing is flushed on destruction, so the caller must end with Flush: 600 ids go out as runs
  // of 256, 256 and 88.
  void Add(TStringColumn::TId id) {
    FIds[FCount++] = id;
    if (FCount == FIds.size())
      Flush();
  }
  void Flush() {
    FAppend(std::span<const TStringColumn::TId>(FIds.data(), FCount));
    FCount = 0;
  }

private:
  F FAppend;
  std::array<TStringColumn::TId, 256> FIds;
  std::size_t FCount = 0;
};

} // namespace

// The empty text is there from the start, with equal start and end offsets. The id appended holds
// the place of the title row.
TStringColumn::TStringColumn() : FOffsets{0, 0}, FOccurrences{0} {
  FIds.Append(EmptyId);
}

void TStringColumn::SetCell(qsizetype row, QStringView value) {
  if (row == 0) {
    FTitle = value.toString();
    return;
  }
  const TId old = Id(row);
  // Interned before the counts change, so an exception leaves them as they were. A count may fall
  // to 0; the text keeps its id.
  const TId id = Intern(value);
  if (id == old)
    return;
  --FOccurrences[old];
  ++FOccurrences[id];
  FIds.Set(row, id);
}

void TStringColumn::Append(QStringView value) {
  Append(value, value.isEmpty() ? 0 : HashOf(value));
}

// Computes the hash to pass to Append with the same value and fetches the slot where its search
// starts. If the index grows in between, the hash still holds and only the fetch is wasted.
uint32_t TStringColumn::Prepare(QStringView value) const {
  if (value.isEmpty())
    return 0;
  const uint32_t hash = HashOf(value);
  if (!FSlots.empty())
    __builtin_prefetch(&FSlots[hash & (FSlots.size() - 1)]);
  return hash;
}

void TStringColumn::Append(QStringView value, uint32_t hash) {
  const TId id = value.isEmpty() ? EmptyId : Intern(value, hash);
  FIds.Append(id);
  ++FOccurrences[id];
}

void TStringColumn::Append(const QStringView* first, qsizetype count, qsizetype stride) {
  // Cells a few places ahead are prepared early, so a large column waits for memory once per
  // run of cells rather than once per cell.
  constexpr qsizetype Ahead = 8;
  std::array<uint32_t, Ahead> hashes{};
  const auto prepare = [&](qsizetype i) {
    hashes[std::size_t(i % Ahead)] = Prepare(first[i * stride]);
  };
  for (qsizetype i = 0; i < std::min(count, Ahead); ++i)
    prepare(i);
  TIdRuns ids([this](std::span<const TId> run) {
    FIds.Append(run);
    for (const TId id : run)
      ++FOccurrences[id];
  });
  for (qsizetype i = 0; i < count; ++i) {
    // The hashes form a ring, so this one is read before its place is reused: cell 3 reads place
    // 3, which then takes the hash of cell 11.
    const uint32_t hash = hashes[std::size_t(i % Ahead)];
    if (i + Ahead < count)
      prepare(i + Ahead);
    const QStringView value = first[i * stride];
    ids.Add(value.isEmpty() ? EmptyId : Intern(value, hash));
  }
  ids.Flush();
}

void TStringColumn::AppendColumn(const TStringColumn& other) {
  Append(other.FTitle);
  const TId count = other.DistinctCount();
  // The hashes are those of the other column's index, when it has one; room for all its values
  // is made at once.
  std::vector<uint32_t> hashes(count);
  if (other.FSlots.empty() && count > 1) {
    for (TId id = 1; id < count; ++id)
      hashes[id] = HashOf(other.Value(id));
  }
  for (const TSlot& slot : other.FSlots)
    if (slot.Id != EmptyId)
      hashes[slot.Id] = slot.Hash;
  if (FSlots.empty())
    BuildIndex();
  std::size_t slotCount = std::max<std::size_t>(FSlots.size(), 16);
  // Sized as if the columns shared no text: 10 and 20 values need 64 slots, since 30 is over three
  // quarters of 32. The loop below then never rehashes.
  while ((std::size_t(DistinctCount()) + count) * 4 > slotCount * 3)
    slotCount *= 2;
  if (slotCount != FSlots.size())
    Rehash(slotCount);
  // The other column's ids are in the order its values first appear, so interning them in that
  // order gives the ids that appending cell by cell would. Slots a few values ahead are fetched
  // early.
  constexpr TId Ahead = 8;
  std::vector<TId> ids(count);
  for (TId id = 1; id < count; ++id) {
    if (id + Ahead < count)
      __builtin_prefetch(&FSlots[hashes[id + Ahead] & (FSlots.size() - 1)]);
    ids[id] = Intern(other.Value(id), hashes[id]);
  }
  TIdRuns appended([this](std::span<const TId> run) { FIds.Append(run); });
  other.ForEachId([&](qsizetype, TId id) { appended.Add(ids[id]); });
  appended.Flush();
  // Counts are added per distinct text; ids[0] was left at 0, the empty text.
  for (TId id = 0; id < other.DistinctCount(); ++id)
    FOccurrences[ids[id]] += other.FOccurrences[id];
}

void TStringColumn::Resize(qsizetype rows) {
  rows = std::max<qsizetype>(rows, 1);
  // Dropped rows are uncounted while their ids can still be read, before FIds shrinks. At least
  // the title row remains.
  if (rows < Size())
    FIds.ForEach(rows, [this](qsizetype, TId id) { --FOccurrences[id]; });
  else
    FOccurrences[EmptyId] += uint32_t(rows - Size());
  FIds.Resize(rows);
}

std::optional<TStringColumn::TId> TStringColumn::Find(QStringView value) const {
  if (value.isEmpty())
    return EmptyId;
  // Without an index the texts are compared one by one, as a const method does not build it.
  if (FSlots.empty()) {
    for (TId id = 1; id < DistinctCount(); ++id)
      if (SameText(Value(id), value))
        return id;
    return std::nullopt;
  }
  const TId id = FSlots[SlotOf(value, HashOf(value))].Id;
  if (id == EmptyId)
    return std::nullopt;
  return id;
}

TStringColumn::TId TStringColumn::Intern(QStringView value) {
  return value.isEmpty() ? EmptyId : Intern(value, HashOf(value));
}

// The hash must be HashOf(value) and the value not empty; another hash would miss the stored text
// and add it twice.
TStringColumn::TId TStringColumn::Intern(QStringView value, uint32_t hash) {
  if (FSlots.empty())
    BuildIndex();
  const std::size_t slot = SlotOf(value, hash);
  if (FSlots[slot].Id != EmptyId)
    return FSlots[slot].Id;

  // Offsets are 32-bit, which limits the total length. The check comes before any text is added.
  if (FText.size() + std::size_t(value.size()) > std::numeric_limits<uint32_t>::max())
    throw Exception(QStringLiteral("The texts of a column exceed %1 characters")
                        .arg(std::numeric_limits<uint32_t>::max()));
  const TId id = DistinctCount();
  FText.insert(FText.end(), value.utf16(), value.utf16() + value.size());
  FOffsets.push_back(uint32_t(FText.size()));
  FOccurrences.push_back(0);
  // Filled before a possible Rehash, after which this slot number no longer holds. With 16 slots,
  // id 12 still fits and id 13 doubles them.
  FSlots[slot] = {id, hash};
  // Keep the index at most three quarters full; the empty value has no slot.
  if (std::size_t(id) * 4 > FSlots.size() * 3)
    Rehash(FSlots.size() * 2);
  return id;
}

// Returns the slot of the value, or the free slot where it belongs. The mask needs a power of two
// as slot count, and the search ends only because some slot is free.
std::size_t TStringColumn::SlotOf(QStringView value, uint32_t hash) const {
  const std::size_t mask = FSlots.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const TSlot& entry = FSlots[slot];
    if (entry.Id == EmptyId)
      return slot;
    if (entry.Hash == hash && SameText(Value(entry.Id), value))
      return slot;
  }
}

// Texts are not compared, so the entry must not be in the index yet.
void TStringColumn::Place(const TSlot& entry) {
  const std::size_t mask = FSlots.size() - 1;
  std::size_t slot = entry.Hash & mask;
  while (FSlots[slot].Id != EmptyId)
    slot = (slot + 1) & mask;
  FSlots[slot] = entry;
}

// Moves the entries by their stored hashes, without reading the texts.
void TStringColumn::Rehash(std::size_t slotCount) {
  std::vector<TSlot> old(slotCount);
  old.swap(FSlots);
  for (const TSlot& entry : old)
    if (entry.Id != EmptyId)
      Place(entry);
}

void TStringColumn::BuildIndex() {
  std::size_t slotCount = 16;
  while (std::size_t(DistinctCount()) * 4 > slotCount * 3)
    slotCount *= 2;
  FSlots.assign(slotCount, TSlot{});
  for (TId id = 1; id < DistinctCount(); ++id)
    Place({id, HashOf(Value(id))});
}

void TStringColumn::Squeeze() {
  FIds.Squeeze();
  FText.shrink_to_fit();
  FOffsets.shrink_to_fit();
  FOccurrences.shrink_to_fit();
  // Swapped with an empty vector because clear() would keep the memory. The next non-empty text
  // interned pays for hashing all of them again.
  std::vector<TSlot>().swap(FSlots);
}

qsizetype TStringColumn::MemoryUsage() const {
  // Counts capacities rather than sizes, so the drop after Squeeze shows.
  return qsizetype(sizeof(*this)) + FTitle.capacity() * qsizetype(sizeof(QChar)) +
         FIds.MemoryUsage() + qsizetype(FText.capacity() * sizeof(char16_t)) +
         qsizetype((FOffsets.capacity() + FOccurrences.capacity()) * sizeof(uint32_t) +
                   FSlots.capacity() * sizeof(TSlot));
}
