#pragma once

#include "Export.h"

#include <QString>
#include <stdexcept>

// A failed database statement or connection attempt; carries the engine's message.
class QUENDAL_VISIBLE DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A value wider than its column, refused before anything is written.
class QUENDAL_VISIBLE WidthError : public DbError
{
public:
    using DbError::DbError;
};
