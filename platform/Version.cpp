/*
 * Answers the QUENDAL_VERSION text fixed when the program is built.
 */
#include "Version.h"

QString quendalVersion()
{
    return QStringLiteral(QUENDAL_VERSION);
}
