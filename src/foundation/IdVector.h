#pragma once

#include <QtGlobal>
#include <cstdint>
#include <span>
#include <vector>

// A growable sequence of 32-bit ids stored in as few bytes as they need: every id takes one,
// two or four bytes, the least width that holds the largest id stored so far. The ids live in
// chunks of a fixed number of entries, so appending never moves what is stored and a long
// sequence wastes at most one partly filled chunk.
class TIdVector {
  template <typename T> using TChunks = std::vector<std::vector<T>>;

  // Calls f with the chunks of the current width (of a const or a mutable vector).
  template <typename Self, typename F> static decltype(auto) VisitChunks(Self& self, F&& f) {
    switch (self.FWidth) {
    case 1:
      return f(self.F8);
    case 2:
      return f(self.F16);
    default:
      return f(self.F32);
    }
  }

public:
  static constexpr int ChunkShift = 16;
  static constexpr qsizetype ChunkSize = qsizetype(1) << ChunkShift;

  qsizetype Size() const { return FSize; }
  bool IsEmpty() const { return FSize == 0; }
  // Bytes per id: 1, 2 or 4.
  int Width() const { return FWidth; }

  uint32_t At(qsizetype index) const {
    Q_ASSERT(index >= 0 && index < FSize);
    return VisitChunks(*this, [index](const auto& chunks) {
      return uint32_t(
          chunks[std::size_t(index >> ChunkShift)][std::size_t(index & (ChunkSize - 1))]);
    });
  }

  void Set(qsizetype index, uint32_t id);
  void Append(uint32_t id) { Append(std::span<const uint32_t>(&id, 1)); }
  // Appends the ids in order; quicker than one Append per id.
  void Append(std::span<const uint32_t> ids);
  // Cuts the sequence, or lengthens it with zero ids.
  void Resize(qsizetype size);
  void Clear();

  // Calls f(index, id) for the ids from `first` to the end, in order.
  template <typename F> void ForEach(qsizetype first, F&& f) const {
    VisitChunks(*this, [first, &f](const auto& chunks) {
      qsizetype index = first;
      for (std::size_t c = std::size_t(first >> ChunkShift); c < chunks.size(); ++c) {
        const auto& chunk = chunks[c];
        for (std::size_t i = std::size_t(index & (ChunkSize - 1)); i < chunk.size(); ++i, ++index)
          f(index, uint32_t(chunk[i]));
      }
    });
  }

  // Frees the room kept for growth in the last chunk.
  void Squeeze();
  // Bytes held, capacity included.
  qsizetype MemoryUsage() const;

private:
  // Makes room for `id`, widening every stored id when it needs more bytes.
  void Fit(uint32_t id);
  template <typename From, typename To> static void Convert(TChunks<From>& from, TChunks<To>& to);

  qsizetype FSize = 0;
  int FWidth = 1;
  TChunks<uint8_t> F8;
  TChunks<uint16_t> F16;
  TChunks<uint32_t> F32;
};
