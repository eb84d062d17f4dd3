/*
 * Wraps libzip so that package entries can be read as Qt devices. TZipArchive looks entries up and
 * hands out a TZipEntryDevice for each one opened; the device counts the bytes it unpacks, both
 * for itself and in a total shared through the archive. Since readData can only report failure by
 * returning -1, the device keeps the message, and the caller must pass it to CheckRead after
 * reading to have it raised.
 */
#include "ZipArchive.h"

#include "Sheet.h"

#include <zip.h>

namespace {

// Owns the libzip file handle and closes it. It also holds a reference to the archive's byte
// count, so it must be destroyed before the archive.
class TZipEntryDevice final : public QIODevice {
public:
  TZipEntryDevice(zip_file_t* AFile, QString AName, qint64 AEntryLimit, qint64& ATotalRead,
                  qint64 ATotalLimit)
      : FFile(AFile), FName(std::move(AName)), FEntryLimit(AEntryLimit), FTotalRead(ATotalRead),
        FTotalLimit(ATotalLimit) {
    open(QIODevice::ReadOnly);
  }
  ~TZipEntryDevice() override { zip_fclose(FFile); }

  bool isSequential() const override { return true; }
  bool Failed() const { return !FFailure.isEmpty(); }
  const QString& Failure() const { return FFailure; }

protected:
  qint64 readData(char* AData, qint64 AMaxSize) override {
    // A failure is final: later reads do not touch the entry again, and the first message is kept.
    if (Failed())
      return -1;
    const zip_int64_t count = zip_fread(FFile, AData, zip_uint64_t(AMaxSize));
    if (count < 0)
      return Fail(QStringLiteral("The entry %1 is damaged: %2")
                      .arg(FName, QString::fromUtf8(zip_file_strerror(FFile))));
    // Counted before the checks, so the read that crosses a limit fails as a whole and its bytes
    // are not delivered. Reaching a limit exactly is still allowed.
    FRead += count;
    FTotalRead += count;
    if (FRead > FEntryLimit)
      return Fail(
          QStringLiteral("The entry %1 unpacks to more than %2 bytes").arg(FName).arg(FEntryLimit));
    if (FTotalRead > FTotalLimit)
      return Fail(QStringLiteral("The package unpacks to more than %1 bytes").arg(FTotalLimit));
    return count;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  qint64 Fail(const QString& AFailure) {
    FFailure = AFailure;
    setErrorString(AFailure);
    return -1;
  }

  zip_file_t* FFile;
  QString FName;
  qint64 FEntryLimit;
  // Grows across all devices of one archive: with the default limits, three entries of 0.75 GiB
  // each pass the entry limit, but the third fails at the 2 GiB total.
  qint64& FTotalRead;
  qint64 FTotalLimit;
  qint64 FRead = 0;
  QString FFailure;
};

} // namespace

TZipArchive::TZipArchive(const QString& AFileName, TZipLimits ALimits) : FLimits(ALimits) {
  int error = 0;
  FArchive = zip_open(AFileName.toLocal8Bit().constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!FArchive) {
    // zip_open reports only a code here, and libzip needs an error object to turn it into text;
    // the text is copied before the object is released.
    zip_error_t detail;
    zip_error_init_with_code(&detail, error);
    const QString text = QString::fromUtf8(zip_error_strerror(&detail));
    zip_error_fini(&detail);
    throw EWorkbookError(QStringLiteral("%1 is no zip package: %2").arg(AFileName, text));
  }
}

TZipArchive::~TZipArchive() {
  // Closes the archive without writing anything back.
  zip_discard(FArchive);
}

bool TZipArchive::Contains(const QString& AEntry) const {
  // Without flags the lookup is exact, including case; a missing name gives a negative index.
  return zip_name_locate(FArchive, AEntry.toUtf8().constData(), 0) >= 0;
}

std::unique_ptr<QIODevice> TZipArchive::Open(const QString& AEntry) {
  const QByteArray name = AEntry.toUtf8();
  zip_stat_t stat;
  // A failed lookup gives null, which callers may treat as an optional part; an entry that is
  // found but cannot be opened raises instead.
  if (zip_stat(FArchive, name.constData(), 0, &stat) != 0)
    return nullptr;
  // The declared size refuses most bombs at once; the device counts what really unpacks.
  if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(FLimits.EntryBytes) < stat.size)
    throw EWorkbookError(QStringLiteral("The entry %1 unpacks to more than %2 bytes")
                             .arg(AEntry)
                             .arg(FLimits.EntryBytes));
  zip_file_t* file = zip_fopen(FArchive, name.constData(), 0);
  if (!file)
    throw EWorkbookError(QStringLiteral("The entry %1 cannot be read: %2")
                             .arg(AEntry, QString::fromUtf8(zip_strerror(FArchive))));
  return std::make_unique<TZipEntryDevice>(file, AEntry, FLimits.EntryBytes, FTotalRead,
                                           FLimits.TotalBytes);
}

void TZipArchive::CheckRead(const QIODevice& ADevice) {
  // A device of another class is accepted without a check, as it has no stored failure to ask for.
  if (const auto* entry = dynamic_cast<const TZipEntryDevice*>(&ADevice); entry && entry->Failed())
    throw EWorkbookError(entry->Failure());
}
