/*
 * Derives the stored and in-memory digests of codes and draws random salts, digits and rescue
 * codes. The functions keep no state between calls; those that use libsodium call ready() first
 * and throw when it cannot start, while quickDigest() needs only Qt. A salt from newSalt() is
 * later handed to slowDigest() as text.
 */
#include "app/data/store/parent/ParentSecrets.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

#include <stdexcept>

namespace vamsu::app::parent {
namespace {

void ready() {
  // sodium_init() answers 1 when it has already run, so only a negative result is a failure and
  // repeated calls are harmless.
  if (sodium_init() < 0) throw std::runtime_error("no secure random source");
}

}  // namespace

QString slowDigest(const QString& salt, const QString& text) {
  ready();
  QByteArray saltBytes =
      QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (saltBytes.size() != qsizetype(crypto_pwhash_SALTBYTES)) {
    // A salt this app did not write: still one fixed salt of the right size.
    saltBytes = QCryptographicHash::hash(salt.toUtf8(), QCryptographicHash::Sha256).left(crypto_pwhash_SALTBYTES);
  }
  const QByteArray password = text.toUtf8();
  unsigned char out[32];
  if (crypto_pwhash(out, sizeof out, password.constData(), std::size_t(password.size()),
                    reinterpret_cast<const unsigned char*>(saltBytes.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                    crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("out of memory for the digest");
  }
  const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
  sodium_memzero(out, sizeof out);
  return hex;
}

QString quickDigest(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString newSalt() {
  ready();
  // 16 bytes match crypto_pwhash_SALTBYTES, so slowDigest() decodes this salt and skips its
  // SHA-256 fallback.
  QByteArray bytes(16, '\0');
  randombytes_buf(bytes.data(), std::size_t(bytes.size()));
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QString randomDigits(int count) {
  ready();
  QString out;
  for (int i = 0; i < count; ++i) out += QChar(char16_t(u'0' + randombytes_uniform(10)));
  return out;
}

QString randomRescueCode() {
  ready();
  static const char symbols[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  QString out;
  // 24 letters and 8 digits make 32 symbols, so the bound of 32 leaves out the terminating null.
  for (int i = 0; i < 8; ++i) out += QLatin1Char(symbols[randombytes_uniform(32)]);
  return out;
}

}  // namespace vamsu::app::parent
