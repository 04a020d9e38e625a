#pragma once

#include <QString>
#include <memory>

class QTemporaryFile;

// The sentences for a folder that cannot take a file, said alike by every writer of copies.
namespace FolderText {
QString diskFull(const QString &folder);
QString noRights(const QString &folder);
QString cannotWrite(const QString &folder, const QString &why);
// A plain file stands where the folder should be.
QString notFolder(const QString &folder);
} // namespace FolderText

// A copy is written in full into a hidden file beside its target, ".quendal-XXXXXX.part"
// (owner-only), and takes the target's name only when it is complete. Its writer holds a
// lock on it for as long as it lives, so that a part file left by a writer that was killed
// can be told from one being written: reserving a part removes the ones of this system in
// the same folder that nobody holds and that have not changed for a while.
class PartFile
{
public:
    // Reserves the part beside `target`. Raises DbError with a sentence that names the
    // folder and what is wrong with it when nothing can be written there.
    explicit PartFile(const QString &target);
    // Removes the part and its journals unless it took the target's name.
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QString path() const { return m_path; }
    // Gives the part the target's name; `replace` allows an existing file there. Raises
    // DbError when the name cannot be taken.
    void commit(bool replace);

    // Part files left in `folder` by writers that are gone.
    static void removeStale(const QString &folder);
    // How long a part nobody holds must have been left unchanged before it counts as left.
    static constexpr int StaleSeconds = 60;

private:
    QString m_target;
    QString m_path;
    std::unique_ptr<QTemporaryFile> m_file; // open while the part lives: it holds the lock
    bool m_committed = false;
};

// Why no file can be made in `folder`, as a sentence naming it; empty when one can.
QString FolderWriteProblem(const QString &folder);
