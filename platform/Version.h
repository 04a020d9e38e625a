#pragma once

#include <QString>

// The version of this build, as the project declares it (one place for both programs).
QString quendalVersion();
