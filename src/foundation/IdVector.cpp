/*
 * Stores ids in chunks of one, two or four byte entries, with FWidth naming the one chunk list in
 * use. Writers call Fit first, which may move everything to a wider list, and only then let
 * VisitChunks pick the list to write to. The width grows with the largest id and returns to one
 * byte only through Clear.
 */
#include "IdVector.h"

#include <algorithm>

void TIdVector::Set(qsizetype index, uint32_t id) {
  Q_ASSERT(index >= 0 && index < FSize);
  // Must run before VisitChunks, since it may change the list in use; otherwise T would cut the id
  // short.
  Fit(id);
  VisitChunks(*this, [index, id](auto& chunks) {
    using T = typename std::decay_t<decltype(chunks)>::value_type::value_type;
    // The high bits choose the chunk and the low 16 the entry: index 70000 is entry 4464 of chunk
    // 1.
    chunks[std::size_t(index >> ChunkShift)][std::size_t(index & (ChunkSize - 1))] = T(id);
  });
}

void TIdVector::Append(std::span<const uint32_t> ids) {
  // An empty span has no largest element to read below.
  if (ids.empty())
    return;
  Fit(*std::max_element(ids.begin(), ids.end()));
  VisitChunks(*this, [ids](auto& chunks) {
    for (std::size_t done = 0; done < ids.size();) {
      if (chunks.empty() || qsizetype(chunks.back().size()) == ChunkSize) {
        chunks.emplace_back();
        // The first chunk grows with its content, so small tables stay small.
        if (chunks.size() > 1)
          chunks.back().reserve(std::size_t(ChunkSize));
      }
      auto& chunk = chunks.back();
      // Fills up the last chunk before opening another: 70000 ids added to an empty vector go in
      // as 65536 and 4464.
      const std::size_t count =
          std::min(ids.size() - done, std::size_t(ChunkSize) - chunk.size());
      const auto* first = ids.data() + done;
      chunk.insert(chunk.end(), first, first + count);
      done += count;
    }
  });
  FSize += qsizetype(ids.size());
}

void TIdVector::Resize(qsizetype size) {
  Q_ASSERT(size >= 0);
  VisitChunks(*this, [size](auto& chunks) {
    // Rounds up, so size 65537 needs two chunks, the second with one entry, and size 0 needs none.
    const std::size_t chunkCount = std::size_t((size + ChunkSize - 1) >> ChunkShift);
    chunks.resize(chunkCount);
    for (std::size_t c = 0; c < chunkCount; ++c)
      chunks[c].resize(std::size_t(std::min(ChunkSize, size - qsizetype(c) * ChunkSize)));
  });
  FSize = size;
}

void TIdVector::Clear() {
  F8.clear();
  F16.clear();
  F32.clear();
  FSize = 0;
  FWidth = 1;
}

void TIdVector::Squeeze() {
  VisitChunks(*this, [](auto& chunks) {
    chunks.shrink_to_fit();
    if (!chunks.empty())
      chunks.back().shrink_to_fit();
  });
}

qsizetype TIdVector::MemoryUsage() const {
  return VisitChunks(*this, [](const auto& chunks) {
    qsizetype bytes = qsizetype(chunks.capacity() * sizeof(chunks.front()));
    for (const auto& chunk : chunks)
      bytes += qsizetype(chunk.capacity() * sizeof(chunk.front()));
    return bytes;
  });
}

template <typename From, typename To>
void TIdVector::Convert(TChunks<From>& from, TChunks<To>& to) {
  to.resize(from.size());
  for (std::size_t c = 0; c < from.size(); ++c) {
    // Carries over the reserved room, so a partly filled chunk can still grow without being moved.
    to[c].reserve(from[c].capacity());
    to[c].assign(from[c].begin(), from[c].end());
    // Free each source chunk at once, so widening needs little more than the wider copy.
    std::vector<From>().swap(from[c]);
  }
  from.clear();
}

void TIdVector::Fit(uint32_t id) {
  // 255 still fits one byte, 256 needs two and 65536 needs four.
  const int width = id <= 0xFF ? 1 : id <= 0xFFFF ? 2 : 4;
  // Never narrows, even when the large ids have since been overwritten or cut off.
  if (width <= FWidth)
    return;
  if (FWidth == 1 && width == 2)
    Convert(F8, F16);
  else if (FWidth == 1)
    Convert(F8, F32);
  else
    Convert(F16, F32);
  FWidth = width;
}
