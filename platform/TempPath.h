#pragma once
// The runtime's temporary folder: a private per-user folder, $XDG_RUNTIME_DIR/nuvira/
// when that is set, else /tmp/nuvira-<uid>/. It is created with mode 0700 and refused
// when it is a link or belongs to another user, so nobody else can plant files or links
// where the runtime extracts its media. Since anybody can take a name in /tmp first, a
// refused /tmp/nuvira-<uid>/ gives way to a fresh folder of the process's own,
// /tmp/nuvira-<uid>-XXXXXX/ (said on standard error), removed with the copy's folder.
#include <QString>
#include <stdexcept>

class TempPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace TempPath {
// The folder, created on demand, always ending with '/'. Throws TempPathError.
QString path();
// Checks and creates a given folder the same way (used by path(); open for tests).
QString ensurePrivateFolder(const QString &folder);
// ensurePrivateFolder(shared), or when that folder is refused, a new private folder named
// after it with a random ending, the same one for the rest of the process; says so on
// standard error. Throws TempPathError when neither can be made.
QString privateFolderOrFallback(const QString &shared);
// True for the folder privateFolderOrFallback made for this process.
bool isFallback(const QString &folder);
// Opens a file for writing in a private folder without following a link at its name:
// replaces a regular file, refuses a link. Returns a file descriptor or -1 (errno set).
int createFileNoFollow(const QString &filePath);
// Takes an exclusive lock on a file of the folder, held until the process ends or the
// descriptor is closed. Returns the descriptor, or -1 when another process holds it.
int tryLock(const QString &filePath);
} // namespace TempPath

// A folder of one running copy of the runtime inside the temporary folder, so that
// several copies at once (one per monitor, a settings preview) never share extracted
// files. Removed with everything in it when the object goes away; folders left by copies
// that no longer run (a crash, a kill) are removed when the next copy starts.
class CopyFolder {
public:
    // Throws TempPathError when the temporary folder or the copy's folder cannot be made.
    explicit CopyFolder(const QString &base);
    ~CopyFolder();
    CopyFolder(const CopyFolder &) = delete;
    CopyFolder &operator=(const CopyFolder &) = delete;
    // Ends with '/'; empty once removed.
    const QString &path() const { return m_path; }
    // Removes the folder now (and the temporary folder too when it is a fallback of this
    // process's own); the object then has nothing left to remove.
    void remove();

private:
    QString m_path;
    QString m_base; // the fallback folder that holds m_path, if it is one
};
