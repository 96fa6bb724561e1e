#pragma once

#include <QString>

namespace vamsu::app::parent {

// The stored digest of a code: Argon2id (libsodium's interactive limits)
// of `text` under the record's salt, 32 bytes as 64 lower-case hex. Slow on
// purpose, so that a copied record does not give a four-digit code away;
// run it off the UI thread.
QString slowDigest(const QString& salt, const QString& text);

// Lower-case hex SHA-256 of the text; for a code held only in memory.
QString quickDigest(const QString& text);

// 16 bytes from the secure random source, base64url with its padding (24
// characters).
QString newSalt();
// `count` decimal digits, each uniform.
QString randomDigits(int count);
// 8 symbols of A–Z without I and O, then 2–9, each uniform.
QString randomRescueCode();

}  // namespace vamsu::app::parent
