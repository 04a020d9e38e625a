#pragma once

// Types shared by the grid's model, its storage and its widgets: options, draw states,
// alignment, the colour names the forms use, and the grid's exceptions.

#include "Export.h"

#include <QColor>
#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QString>
#include <stdexcept>

// An error of the grid with its message text. Grid errors are caught outside the plug-in
// that raised them (the client's default error box), so they keep default visibility.
class QUENDAL_VISIBLE EGridError : public std::runtime_error
{
public:
    explicit EGridError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Misuse of the grid: an index outside it, a fixed count not below its count.
class QUENDAL_VISIBLE EInvalidGridOperation : public EGridError
{
public:
    using EGridError::EGridError;
};

// The list error of the cell storage: "List index out of bounds (%d)".
class QUENDAL_VISIBLE EListError : public EGridError
{
public:
    using EGridError::EGridError;
};

namespace KvGridText {
inline const QString IndexOutOfRange = QStringLiteral("Grid index out of range");
inline const QString TooManyDeleted = QStringLiteral("Too many rows or columns deleted");
inline const QString GridTooLarge = QStringLiteral("Grid too large for operation");
inline const QString FixedColTooBig =
    QStringLiteral("Fixed column count must be less than column count");
inline const QString FixedRowTooBig = QStringLiteral("Fixed row count must be less than row count");
inline const QString CannotInsertDelete = QStringLiteral("Cannot insert or delete rows from grid");
inline QString listIndexError(int index)
{
    return QStringLiteral("List index out of bounds (%1)").arg(index);
}
} // namespace KvGridText

enum TGridOption
{
    goFixedVertLine = 0x0001,
    goFixedHorzLine = 0x0002,
    goVertLine = 0x0004,
    goHorzLine = 0x0008,
    goRangeSelect = 0x0010,
    goDrawFocusSelected = 0x0020,
    goRowSizing = 0x0040,
    goColSizing = 0x0080,
    goRowMoving = 0x0100,
    goColMoving = 0x0200,
    goEditing = 0x0400,
    goTabs = 0x0800,
    goRowSelect = 0x1000,
    goAlwaysShowEditor = 0x2000,
    goThumbTracking = 0x4000,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag
{
    gdSelected = 0x1,
    gdFocused = 0x2,
    gdFixed = 0x4
};
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

enum TAlignment
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
enum TScrollStyle
{
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth
};
enum TBorderStyle
{
    bsNone,
    bsSingle
};
enum TGridState
{
    gsNormal,
    gsSelecting,
    gsRowSizing,
    gsColSizing,
    gsRowMoving,
    gsColMoving
};

// The colour names the system's forms use, with the values of a standard desktop.
namespace KvColor {
inline const QColor clBlack(0, 0, 0);
inline const QColor clWhite(255, 255, 255);
inline const QColor clGreen(0, 128, 0);
inline const QColor clRed(255, 0, 0);
inline const QColor clNavy(0, 0, 128);
inline const QColor clSilver(192, 192, 192);
inline const QColor clWindow(255, 255, 255);
inline const QColor clWindowText(0, 0, 0);
inline const QColor clBtnFace(240, 240, 240);
inline const QColor clBtnShadow(160, 160, 160);
inline const QColor clBtnHighlight(255, 255, 255);
inline const QColor clHighlight(0, 120, 215);
inline const QColor clHighlightText(255, 255, 255);
} // namespace KvColor
