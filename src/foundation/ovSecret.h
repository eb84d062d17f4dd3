#pragma once

#include <QString>
#include <memory>
#include <mutex>

// Protects texts (passwords, tokens) for the current user: each is sealed with libsodium's
// secretbox under a per-user key. The key lives in the desktop keyring, or, where no keyring
// answers, in a key file that only the user may read ("Corvex.key" in the key folder).
//
// A protected value is "ovsec1:" and the base64 of nonce and sealed text. A stored value
// without that prefix is a clear value written by an older version: it reads as it is, and the
// caller writes it back protected. A value that cannot be opened (another user's or machine's
// key, damaged text) reads as empty. Nothing is ever stored in the clear.
class TSecret {
public:
  static inline const QString Prefix = QStringLiteral("ovsec1:");
  static inline const QString KeyFileName = QStringLiteral("Corvex.key");

  // AKeyFolder holds the key file; with AUseKeyring the desktop keyring is asked first (never
  // when no D-Bus session runs, and never for longer than a few seconds).
  TSecret(QString AKeyFolder, bool AUseKeyring);
  ~TSecret();
  TSecret(const TSecret&) = delete;
  TSecret& operator=(const TSecret&) = delete;

  // The protected form of AText; an empty text stays empty. Raises Exception when no key can
  // be read or kept.
  QString Protect(const QString& AText);
  // The clear text of AStored: a protected value opened, a clear value unchanged, and an empty
  // text for a protected value that does not open.
  QString Unprotect(const QString& AStored);

  static bool IsProtected(const QString& AStored);

private:
  struct TKey;
  const TKey& Key();

  QString FKeyFolder;
  bool FUseKeyring;
  std::mutex FMutex;
  std::unique_ptr<TKey> FKey;
};
