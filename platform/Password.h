#pragma once

#include <QString>

// Staff passwords: a salted Argon2id hash is stored, never the typed text. An empty
// stored value means "no password".
namespace Password {

// The value to store for a typed password: empty for an empty password, else a hash.
QString hash(const QString &typed);

// Whether the typed password matches the stored value. Exact, letter case included.
bool verify(const QString &stored, const QString &typed);

} // namespace Password
