#pragma once

#include <QtGlobal>
#include <cstdint>
#include <vector>

// A growable sequence of 32-bit ids stored in as few bytes as they need: every id takes one,
// two or four bytes, the least width that holds the largest id stored so far. The ids live in
// chunks of a fixed number of entries, so appending never moves what is stored and a long
// sequence wastes at most one partly filled chunk.
class TIdVector {
public:
  static constexpr int ChunkShift = 16;
  static constexpr qsizetype ChunkSize = qsizetype(1) << ChunkShift;

  qsizetype Size() const { return FSize; }
  bool IsEmpty() const { return FSize == 0; }
  // Bytes per id: 1, 2 or 4.
  int Width() const { return FWidth; }

  uint32_t At(qsizetype index) const {
    Q_ASSERT(index >= 0 && index < FSize);
    const qsizetype chunk = index >> ChunkShift;
    const qsizetype offset = index & (ChunkSize - 1);
    switch (FWidth) {
    case 1:
      return F8[chunk][offset];
    case 2:
      return F16[chunk][offset];
    default:
      return F32[chunk][offset];
    }
  }

  void Set(qsizetype index, uint32_t id);
  void Append(uint32_t id);
  // Cuts the sequence, or lengthens it with zero ids.
  void Resize(qsizetype size);
  void Clear();

  // Calls f(index, id) for the ids from `first` to the end, in order.
  template <typename F> void ForEach(qsizetype first, F&& f) const {
    switch (FWidth) {
    case 1:
      ForEachIn(F8, first, f);
      break;
    case 2:
      ForEachIn(F16, first, f);
      break;
    default:
      ForEachIn(F32, first, f);
      break;
    }
  }

  // Frees the room kept for growth in the last chunk.
  void Squeeze();
  // Bytes held, capacity included.
  qsizetype MemoryUsage() const;

private:
  template <typename T> using TChunks = std::vector<std::vector<T>>;

  template <typename T, typename F>
  static void ForEachIn(const TChunks<T>& chunks, qsizetype first, F& f) {
    qsizetype index = first;
    for (qsizetype c = first >> ChunkShift; c < qsizetype(chunks.size()); ++c) {
      const std::vector<T>& chunk = chunks[std::size_t(c)];
      for (qsizetype i = index & (ChunkSize - 1); i < qsizetype(chunk.size()); ++i, ++index)
        f(index, uint32_t(chunk[std::size_t(i)]));
    }
  }

  template <typename T> void AppendTo(TChunks<T>& chunks, uint32_t id);
  template <typename T> void ResizeTo(TChunks<T>& chunks, qsizetype size);
  template <typename From, typename To> static void Convert(TChunks<From>& from, TChunks<To>& to);
  // Makes every id at least `width` bytes wide.
  void Widen(int width);
  static int WidthFor(uint32_t id) { return id <= 0xFF ? 1 : id <= 0xFFFF ? 2 : 4; }

  qsizetype FSize = 0;
  int FWidth = 1;
  TChunks<uint8_t> F8;
  TChunks<uint16_t> F16;
  TChunks<uint32_t> F32;
};
