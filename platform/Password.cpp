/*
 * Hashes and checks staff passwords in libsodium's crypto_pwhash string form. An empty value means
 * no password on both sides, without calling libsodium.
 */
#include "Password.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace {

void ensureSodium()
{
    // The static runs sodium_init once per process; a failure is kept, and every later call
    // throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

namespace Password {

QString hash(const QString &typed)
{
    if (typed.isEmpty())
        return QString();
    ensureSodium();
    const QByteArray bytes = typed.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The encoded hash is plain ASCII, so the Latin-1 conversion in verify gives back the same
    // bytes.
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

} // namespace Password
