#pragma once

#include "Export.h"

#include <QString>
#include <stdexcept>

// A refusal of the reporting tools (a layout that leaves no room for data, an export onto
// the layout file itself, a file that holds no layouts); carries the text shown to the user.
class QUENDAL_VISIBLE ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
