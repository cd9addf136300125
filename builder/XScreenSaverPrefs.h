#pragma once
// The preferences file of the xscreensaver daemon, ~/.xscreensaver, which the daemons of
// Xfce, LXDE, LXQt and plain window managers read (and re-read by themselves when it
// changes). A third-party saver is one entry of its "programs:" resource, a list of
// entries joined by "\n\" continuations; "mode: one" with "selected: N" (counted from 0 in
// that list) makes entry N the screensaver. Every edit keeps every other line as it was.
#include <QString>
#include <QStringList>
#include <optional>

class XScreenSaverPrefs {
public:
    explicit XScreenSaverPrefs(QString text);
    const QString &text() const { return m_text; }

    // The daemon's defaults (its resource file, /etc/X11/app-defaults/XScreenSaver when
    // installed) as the text of a new preferences file.
    static QString defaults(const QString &appDefaultsFile = QStringLiteral("/etc/X11/app-defaults/XScreenSaver"));

    // Adds (or updates, never duplicating) the enabled entry that runs program with
    // --root, and selects it in "one saver" mode. Returns what changed, one line each.
    QStringList install(const QString &program, const QString &label);
    // Takes out every entry that runs program; the selection follows the entries it
    // named, and when it named the saver taken out, the daemon goes back to "random".
    QStringList uninstall(const QString &program);

    // The entry's position in the programs list, or nothing.
    std::optional<int> indexOf(const QString &program) const;
    // The value of a one-line resource such as "mode" or "selected", or nothing.
    std::optional<QString> value(const QString &name) const;

    // The command line of an entry: the program, quoted for the shell when it needs it,
    // and --root.
    static QString command(const QString &program);

private:
    struct Block {
        int first = -1; // line of "programs:"
        int last = -1;  // its last continuation line
    };
    Block programsBlock() const;
    // The programs entry that starts on each line of the block (-1: none starts there),
    // and the number of entries.
    QList<int> entryStarts(const Block &b, int *count) const;
    bool runs(const QString &line, const QString &program) const;
    void setValue(const QString &name, const QString &value);

    QString m_text;
    QStringList m_lines;
    void sync();
};

// The preferences file: $HOME/.xscreensaver.
QString XScreenSaverPrefsPath();
// Reads the file (or the daemon's defaults when there is none), applies install or
// uninstall, and writes it back atomically when something changed. Returns what changed,
// each line starting with the file's name. Throws std::runtime_error with the reason when
// the file cannot be read or written.
QStringList InstallInXScreenSaver(const QString &program);
QStringList UninstallFromXScreenSaver(const QString &program);
