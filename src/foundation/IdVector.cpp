#include "IdVector.h"

#include <algorithm>

void TIdVector::Set(qsizetype index, uint32_t id) {
  Q_ASSERT(index >= 0 && index < FSize);
  if (WidthFor(id) > FWidth)
    Widen(WidthFor(id));
  const std::size_t chunk = std::size_t(index >> ChunkShift);
  const std::size_t offset = std::size_t(index & (ChunkSize - 1));
  switch (FWidth) {
  case 1:
    F8[chunk][offset] = uint8_t(id);
    break;
  case 2:
    F16[chunk][offset] = uint16_t(id);
    break;
  default:
    F32[chunk][offset] = id;
    break;
  }
}

void TIdVector::Append(uint32_t id) {
  if (WidthFor(id) > FWidth)
    Widen(WidthFor(id));
  switch (FWidth) {
  case 1:
    AppendTo(F8, id);
    break;
  case 2:
    AppendTo(F16, id);
    break;
  default:
    AppendTo(F32, id);
    break;
  }
  ++FSize;
}

template <typename T> void TIdVector::AppendTo(TChunks<T>& chunks, uint32_t id) {
  if (chunks.empty() || qsizetype(chunks.back().size()) == ChunkSize) {
    chunks.emplace_back();
    // The first chunk grows with its content, so small tables stay small.
    if (chunks.size() > 1)
      chunks.back().reserve(std::size_t(ChunkSize));
  }
  chunks.back().push_back(T(id));
}

void TIdVector::Resize(qsizetype size) {
  Q_ASSERT(size >= 0);
  switch (FWidth) {
  case 1:
    ResizeTo(F8, size);
    break;
  case 2:
    ResizeTo(F16, size);
    break;
  default:
    ResizeTo(F32, size);
    break;
  }
  FSize = size;
}

template <typename T> void TIdVector::ResizeTo(TChunks<T>& chunks, qsizetype size) {
  const std::size_t chunkCount = std::size_t((size + ChunkSize - 1) >> ChunkShift);
  chunks.resize(chunkCount);
  for (std::size_t c = 0; c < chunkCount; ++c) {
    const qsizetype inChunk = std::min(ChunkSize, size - qsizetype(c) * ChunkSize);
    chunks[c].resize(std::size_t(inChunk));
  }
}

void TIdVector::Clear() {
  F8.clear();
  F16.clear();
  F32.clear();
  FSize = 0;
  FWidth = 1;
}

template <typename From, typename To>
void TIdVector::Convert(TChunks<From>& from, TChunks<To>& to) {
  to.resize(from.size());
  for (std::size_t c = 0; c < from.size(); ++c) {
    to[c].reserve(from[c].capacity());
    to[c].assign(from[c].begin(), from[c].end());
    // Free each source chunk at once, so widening needs little more than the wider copy.
    std::vector<From>().swap(from[c]);
  }
  from.clear();
}

void TIdVector::Widen(int width) {
  if (FWidth == 1 && width == 2)
    Convert(F8, F16);
  else if (FWidth == 1)
    Convert(F8, F32);
  else
    Convert(F16, F32);
  FWidth = width;
}

void TIdVector::Squeeze() {
  const auto squeeze = [](auto& chunks) {
    chunks.shrink_to_fit();
    if (!chunks.empty())
      chunks.back().shrink_to_fit();
  };
  squeeze(F8);
  squeeze(F16);
  squeeze(F32);
}

qsizetype TIdVector::MemoryUsage() const {
  qsizetype bytes = 0;
  const auto add = [&bytes](const auto& chunks) {
    bytes += qsizetype(chunks.capacity() * sizeof(chunks.front()));
    for (const auto& chunk : chunks)
      bytes += qsizetype(chunk.capacity() * sizeof(chunk.front()));
  };
  add(F8);
  add(F16);
  add(F32);
  return bytes;
}
