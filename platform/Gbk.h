#pragma once

#include <QString>

// Text widths as the database counts them: GBK bytes, a Chinese character two.
namespace Gbk {

// Number of bytes `text` takes in GBK.
int byteLength(const QString &text);

// The longest prefix of `text` that fits in `maxBytes` GBK bytes; a character that
// would be split is dropped whole.
QString leftBytes(const QString &text, int maxBytes);

} // namespace Gbk
