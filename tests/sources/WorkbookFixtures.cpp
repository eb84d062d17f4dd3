/*
 * Builds xlsx packages for the reader tests and lets them alter single parts afterwards. WriteXlsx
 * finishes and closes the workbook before it returns, so ZipEntry and PutZipEntry can then open
 * the same path as an ordinary zip. WorkbookErrorOf runs a read and reports its failure as text
 * for comparison.
 */
#include "WorkbookFixtures.h"

#include "Sheet.h"
#include "TestSupport.h"

#include <stdexcept>
#include <zip.h>

void WriteXlsx(const QString& APath, const std::function<void(lxw_workbook*)>& AFill,
               bool AConstantMemory) {
  lxw_workbook_options options{};
  options.constant_memory = AConstantMemory ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(APath.toLocal8Bit().constData(), &options);
  if (!book)
    throw std::runtime_error("cannot create the workbook");
  AFill(book);
  // libxlsxwriter assembles the package on close and frees the workbook with it, so book must not
  // be used after this line.
  if (workbook_close(book) != LXW_NO_ERROR)
    throw std::runtime_error("cannot write the workbook");
}

// An archive that cannot be opened gives the same empty result as a missing entry.
QByteArray ZipEntry(const QString& APath, const QString& AEntry) {
  int error = 0;
  zip_t* archive = zip_open(APath.toLocal8Bit().constData(), ZIP_RDONLY, &error);
  if (!archive)
    return {};
  QByteArray content;
  if (zip_file_t* file = zip_fopen(archive, AEntry.toUtf8().constData(), 0)) {
    char buffer[65536];
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
      content.append(buffer, qsizetype(n));
    zip_fclose(file);
  }
  // Nothing was changed, so the archive is dropped without being written back.
  zip_discard(archive);
  return content;
}

// ZIP_CREATE lets this start a new package as well as change an existing one.
void PutZipEntry(const QString& APath, const QString& AEntry, const QByteArray& AContent) {
  int error = 0;
  zip_t* archive = zip_open(APath.toLocal8Bit().constData(), ZIP_CREATE, &error);
  if (!archive)
    throw std::runtime_error("cannot open the package");
  // libzip reads the buffer as late as zip_close and then frees it, as the last argument of
  // zip_source_buffer asks. It therefore needs a malloc copy of its own.
  void* copy = malloc(size_t(AContent.size()));
  memcpy(copy, AContent.constData(), size_t(AContent.size()));
  zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(AContent.size()), 1);
  if (!source || zip_file_add(archive, AEntry.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0 ||
      zip_close(archive) != 0)
    throw std::runtime_error("cannot write the entry");
}

QString WorkbookErrorOf(const std::function<void()>& ARead) {
  return MessageOf([&] {
    try {
      ARead();
    } catch (const EWorkbookError&) {
      throw;
    } catch (const Exception& e) {
      throw Exception("not a workbook error: " + e.Message());
    }
  });
}
