// The project-file reader on any bytes: a file that does not load raises, a file that loads
// saves again and reloads.

#include "FuzzSupport.h"
#include "KDXKdxFile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzInitialize(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString file = FuzzInputFile(data, size, QStringLiteral(".kdx"));
  TKDXKdxFile model;
  try {
    model.LoadFromFile(file);
  } catch (const std::exception&) {
    return 0;
  }
  // What was read is written and read again.
  model.SaveToFile(file);
  TKDXKdxFile reloaded;
  reloaded.LoadFromFile(file);
  return 0;
}
