#include "Gbk.h"

#include <QStringEncoder>

namespace {

// Bytes of one character (a code point given as a string of one or two UTF-16 units).
int charBytes(const QString &ch)
{
    static thread_local QStringEncoder encoder("GB18030");
    if (encoder.isValid()) {
        const QByteArray bytes = encoder.encode(ch);
        encoder.resetState();
        if (!bytes.isEmpty())
            return int(bytes.size());
    }
    // Without the codec: ASCII takes one byte, a character of the basic plane two,
    // anything beyond it four, as GB18030 does.
    if (ch.size() == 2)
        return 4;
    return ch.at(0).unicode() < 0x80 ? 1 : 2;
}

} // namespace

namespace Gbk {

int byteLength(const QString &text)
{
    int total = 0;
    for (qsizetype i = 0; i < text.size();) {
        // ASCII is one byte in GBK: no need to ask the codec (most texts are codes).
        if (text.at(i).unicode() < 0x80) {
            ++total;
            ++i;
            continue;
        }
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        total += charBytes(text.mid(i, units));
        i += units;
    }
    return total;
}

QString leftBytes(const QString &text, int maxBytes)
{
    int total = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int bytes = charBytes(text.mid(i, units));
        if (total + bytes > maxBytes)
            break;
        total += bytes;
        i += units;
    }
    return text.left(i);
}

} // namespace Gbk
