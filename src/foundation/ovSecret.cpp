/*
 * Seals and opens short texts with libsodium's secretbox under one per-user key. Protect and
 * Unprotect take the mutex and ask Key(), which finds or makes the key on first use and caches it
 * in TKey. The search goes from the key file to the desktop keyring, and a new key is made when
 * neither yields one. Lookups answer Found, Missing or Failed, and that difference decides whether
 * a new key may be written. Buffers with key or clear text are held in TWiped.
 */
#include "ovSecret.h"

#include "AtomicFile.h"
#include "ovDbgReports.h"
#include "ovException.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstring>
#include <qt6keychain/keychain.h>
#include <sodium.h>

namespace {

// The keyring entry is found by these two names; under other names an existing key would be missed
// and the values sealed with it would no longer open.
const QString KeyringService = QStringLiteral("Corvex");
const QString KeyringKey = QStringLiteral("SecretKey");
constexpr int KeyringTimeoutMs = 3000;
constexpr qsizetype KeySize = crypto_secretbox_KEYBYTES;
constexpr qsizetype NonceSize = crypto_secretbox_NONCEBYTES;
constexpr qsizetype MacSize = crypto_secretbox_MACBYTES;

// Missing means that no usable key is there, Failed that the store could not be read. A new key
// may take the place of a missing one, not of one that merely failed to read.
enum class TLookup { Found, Missing, Failed };

void Warn(const QString& AText) {
  if (TOvLog* log = TOvLog::Instance())
    log->Warn(AText);
}

// Clears a buffer that held key or clear text before it is freed.
class TWiped {
public:
  explicit TWiped(QByteArray AData = {}) : FData(std::move(AData)) {}
  ~TWiped() { Wipe(); }
  TWiped(const TWiped&) = delete;
  TWiped& operator=(const TWiped&) = delete;

  QByteArray& Data() { return FData; }
  void Wipe() {
    // A plain memset before a free may be optimised away; sodium_memzero is not.
    if (!FData.isEmpty())
      sodium_memzero(FData.data(), size_t(FData.size()));
    FData.clear();
  }

private:
  QByteArray FData;
};

QByteArray NewKey() {
  QByteArray key(KeySize, Qt::Uninitialized);
  crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
  return key;
}

// The key as base64 text, as both stores keep it.
TLookup KeyFromText(const QByteArray& AText, TWiped& AKey) {
  auto decoded = QByteArray::fromBase64Encoding(AText.trimmed());
  // The decoded bytes go into AKey before they are checked, so that rejected ones are wiped as
  // well. Text that does not give exactly KeySize bytes counts as Missing.
  AKey.Data() = std::move(decoded.decoded);
  if (decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok &&
      AKey.Data().size() == KeySize)
    return TLookup::Found;
  AKey.Wipe();
  return TLookup::Missing;
}

// --- The desktop keyring -------------------------------------------------------------------

bool KeyringReachable() {
  // Without a session bus the keyring library would try to start one.
  return QCoreApplication::instance() != nullptr &&
         !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

struct TJobAnswer {
  bool Finished = false;
  QKeychain::Error Error = QKeychain::OtherError;
  QByteArray Text;
};

// Starts AJob (it deletes itself when done) and waits for it at most KeyringTimeoutMs.
TJobAnswer RunJob(QKeychain::Job* AJob) {
  TJobAnswer answer;
  QEventLoop loop;
  // The loop is the context object of both this connection and the timer below. Once it is
  // destroyed on return, a job that finishes late can no longer reach the local answer.
  QObject::connect(AJob, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* AFinished) {
    answer.Finished = true;
    answer.Error = AFinished->error();
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(AFinished))
      answer.Text = read->textData().toLatin1();
    loop.quit();
  });
  QTimer::singleShot(KeyringTimeoutMs, &loop, &QEventLoop::quit);
  AJob->start();
  loop.exec();
  if (!answer.Finished)
    Warn(QStringLiteral("The desktop keyring did not answer"));
  return answer;
}

TLookup ReadKeyring(TWiped& AKey) {
  auto* job = new QKeychain::ReadPasswordJob(KeyringService);
  job->setKey(KeyringKey);
  TJobAnswer answer = RunJob(job);
  TWiped text(std::move(answer.Text));
  if (!answer.Finished)
    return TLookup::Failed;
  if (answer.Error == QKeychain::EntryNotFound)
    return TLookup::Missing;
  if (answer.Error != QKeychain::NoError)
    return TLookup::Failed;
  return KeyFromText(text.Data(), AKey);
}

bool WriteKeyring(const QByteArray& AKey) {
  auto* job = new QKeychain::WritePasswordJob(KeyringService);
  job->setKey(KeyringKey);
  // Makes the job fail when no secure store is available, instead of letting the library keep the
  // key in plain text.
  job->setInsecureFallback(false);
  TWiped text(AKey.toBase64());
  job->setTextData(QString::fromLatin1(text.Data()));
  const TJobAnswer answer = RunJob(job);
  return answer.Finished && answer.Error == QKeychain::NoError;
}

// --- The key file ---------------------------------------------------------------------------

TLookup ReadKeyFile(const QString& APath, TWiped& AKey) {
  QFile file(APath);
  // Tested before opening, so that an absent file is told apart from one that exists but cannot be
  // read.
  if (!file.exists())
    return TLookup::Missing;
  if (!file.open(QIODevice::ReadOnly))
    return TLookup::Failed;
  // Only the user may read the key, whoever changed the file's mode.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  TWiped text(file.readAll());
  return KeyFromText(text.Data(), AKey);
}

// Raises Exception with the reason when the key cannot be kept; a key file already there
// stays as it was.
void WriteKeyFile(const QString& AFolder, const QString& APath, const QByteArray& AKey) {
  if (!QDir().mkpath(AFolder))
    throw Exception(QStringLiteral("The folder cannot be made"));
  TWiped text(AKey.toBase64());
  WriteFileAtomic(APath, text.Data(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// Holds the key in libsodium's guarded heap, which is wiped on release. Such memory must go back
// through sodium_free, hence the deleter.
struct TSecret::TKey {
  struct TSodiumFree {
    void operator()(unsigned char* ABytes) const { sodium_free(ABytes); }
  };

  explicit TKey(const QByteArray& AKey)
      : Bytes(static_cast<unsigned char*>(sodium_malloc(size_t(KeySize)))) {
    if (!Bytes)
      throw Exception(QStringLiteral("No memory for the secret key"));
    std::memcpy(Bytes.get(), AKey.constData(), size_t(KeySize));
  }

  std::unique_ptr<unsigned char, TSodiumFree> Bytes;
};

TSecret::TSecret(QString AKeyFolder, bool AUseKeyring)
    : FKeyFolder(std::move(AKeyFolder)), FUseKeyring(AUseKeyring) {
  // A repeated start returns 1, so only a negative result is a failure.
  if (sodium_init() < 0)
    throw Exception(QStringLiteral("The cryptography library cannot start"));
}

// Defined here because unique_ptr needs the complete TKey to destroy it.
TSecret::~TSecret() = default;

bool TSecret::IsProtected(const QString& AStored) {
  return AStored.startsWith(Prefix);
}

// The caller must hold FMutex. FKey is set only after a key was read or stored, so a call that
// raises leaves it empty and the next call searches again.
const TSecret::TKey& TSecret::Key() {
  if (FKey)
    return *FKey;
  const QString path = QDir(FKeyFolder).filePath(KeyFileName);
  TWiped key;
  // A key file, once made, is the user's key; otherwise the keyring's.
  const TLookup inFile = ReadKeyFile(path, key);
  if (inFile != TLookup::Found && FUseKeyring && KeyringReachable()) {
    // Only a definite Missing leads to a new keyring entry; after Failed the keyring may still
    // hold a key that must not be replaced. If the write fails, the key is wiped and the key file
    // is used below.
    if (ReadKeyring(key) == TLookup::Missing) {
      key.Data() = NewKey();
      if (!WriteKeyring(key.Data()))
        key.Wipe();
    }
  }
  if (key.Data().isEmpty()) {
    // Making a new key here would cut the user off from the values sealed with the unreadable one.
    if (inFile == TLookup::Failed)
      throw Exception(QStringLiteral("The secret key file %1 cannot be read").arg(path));
    key.Data() = NewKey();
    try {
      WriteKeyFile(FKeyFolder, path, key.Data());
    } catch (const Exception& e) {
      throw Exception(
          QStringLiteral("The secret key cannot be kept in %1: %2").arg(path, e.Message()));
    }
  }
  FKey = std::make_unique<TKey>(key.Data());
  return *FKey;
}

QString TSecret::Protect(const QString& AText) {
  if (AText.isEmpty())
    return {};
  std::lock_guard lock(FMutex);
  const TKey& key = Key();
  TWiped clear(AText.toUtf8());
  // The layout is nonce, authentication tag, sealed text. For "secret" that is 24 + 16 + 6 = 46
  // bytes, 64 characters in base64 and 71 with the prefix.
  QByteArray sealed(NonceSize + MacSize + clear.Data().size(), Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
  // A nonce must not repeat under one key. As it is random, protecting the same text twice gives
  // two different values.
  randombytes_buf(nonce, size_t(NonceSize));
  crypto_secretbox_easy(nonce + NonceSize,
                        reinterpret_cast<const unsigned char*>(clear.Data().constData()),
                        qulonglong(clear.Data().size()), nonce, key.Bytes.get());
  return Prefix + QString::fromLatin1(sealed.toBase64());
}

QString TSecret::Unprotect(const QString& AStored) {
  if (!IsProtected(AStored))
    return AStored;
  const auto decoded = QByteArray::fromBase64Encoding(AStored.sliced(Prefix.size()).toLatin1());
  const QByteArray& sealed = decoded.decoded;
  // The size test also keeps the subtraction below from going negative: 40 bytes is the least and
  // stands for an empty text.
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok ||
      sealed.size() < NonceSize + MacSize)
    return {};
  std::lock_guard lock(FMutex);
  const TKey* key = nullptr;
  // Reading must not fail for want of a key, so the reason is logged and the value reads as empty;
  // Protect lets the same exception through.
  try {
    key = &Key();
  } catch (const Exception& e) {
    Warn(e.Message());
    return {};
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData());
  TWiped clear(QByteArray(sealed.size() - NonceSize - MacSize, Qt::Uninitialized));
  // The tag is verified before anything is decrypted, so a wrong key or a changed byte ends here.
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.Data().data()),
                                 nonce + NonceSize, qulonglong(sealed.size() - NonceSize), nonce,
                                 key->Bytes.get()) != 0)
    return {};
  return QString::fromUtf8(clear.Data());
}
