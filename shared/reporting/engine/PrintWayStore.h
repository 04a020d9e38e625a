#pragma once

// The layout file: a SQLite file "PrintWay.db" in the per-user data folder that keeps the
// named print layouts of every module window on this workstation, six tables keyed by layout
// name and module name. One schema serves both editions of the report window; the second
// edition reads only the settings it has and writes neutral values for the others, so a file
// made by either edition serves both.
//
// A PrintWayStore is a plain object the report window holds. It opens its own connection to
// the file for the length of each operation, never the main database connection; every
// change runs in one transaction that rolls back when it fails. Names go to SQL only as
// bound values.

#include "ReportError.h"
#include "ReportSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

class Connection;

// A layout file that cannot serve: not a database, damaged, or without the six tables as
// they should be. The message names the file and what is wrong.
class QUENDAL_VISIBLE LayoutFileError : public ReportError
{
public:
    LayoutFileError(const QString &file, const QString &reason);
    QString file() const { return m_file; }
    QString reason() const { return m_reason; }

private:
    QString m_file;
    QString m_reason;
};

// The module's layouts as the layout box lists them.
struct WayList
{
    QStringList names;    // "默认方案" first, then the stored layouts in file order
    int defaultIndex = 0; // the entry to select: the last stored default, else 0
};

class PrintWayStore
{
public:
    explicit PrintWayStore(const QString &path = defaultPath(),
                           ReportEdition edition = ReportEdition::Full);

    // The per-user data folder followed by "PrintWay.db".
    static QString defaultPath();
    QString path() const { return m_path; }
    ReportEdition edition() const { return m_edition; }

    // Creates the file with its six tables when it does not exist, or when it holds nothing
    // (0 bytes, or a database without any table). An existing file is checked: it must be a
    // sound database whose six layout objects are tables with their columns; otherwise
    // LayoutFileError.
    void open();
    // Renames a damaged file aside (never deleting it) so that open() starts a fresh one;
    // answers the new name of the old file.
    QString setAside();
    // The largest font size a loaded layout keeps, in points.
    static constexpr int MaxFontSize = 500;
    // How long one statement on a layout file may run before it is stopped.
    static constexpr int StatementTimeLimit = 5000;

    WayList list(const QString &module);
    // Loads a stored layout into `layout`: settings when its Way row exists (answers false
    // and leaves them when not), head, foot and column attributes by position into the
    // entries the layout already has, free lines and texts replaced whole.
    bool load(const QString &module, const QString &name, ReportLayout &layout);
    // The text a layout name is refused with, or an empty text for a name that may be saved.
    static QString checkWayName(const QString &name);
    // Stores the layout under `name` (as typed), replacing a layout of that name of the
    // module; with DefaultWay on it becomes the module's only default. Answers whether the
    // name was new. A refused name throws ReportError with the text of checkWayName.
    bool save(const QString &module, const QString &name, const ReportLayout &layout);
    void remove(const QString &module, const QString &name);
    // The name of the module's default layout, or an empty text when it has none.
    QString defaultWayName(const QString &module);

    // Whether a file name has the suffix of layout files (".db", any letter case).
    static bool isWayFileName(const QString &file);
    // Writes the chosen layouts of the module into a new file at `target`, replacing a file
    // there. Never targets the layout file itself.
    void exportTo(const QString &target, const QString &module, const QStringList &names);
    // Copies every layout of the module from `source` (opened read-only and checked to hold
    // the six tables) in one transaction, each under its UniqueWayName and never as the
    // default. Answers the names given, in order.
    QStringList importFrom(const QString &source, const QString &module);
    // `name` when the module has no layout of that name, else the first free of name + "~1",
    // name + "~2", ...
    QString UniqueWayName(const QString &module, const QString &name);

private:
    void withConnection(const std::function<void(Connection &)> &work);
    static QString uniqueName(Connection &conn, const QString &module, const QString &name);

    QString m_path;
    ReportEdition m_edition;
};
