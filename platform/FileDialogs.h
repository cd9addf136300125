#pragma once
// The open dialogs and the folder picker, reached through an interface so tests can
// script them. Filters are given in the system's own form, descriptions and patterns
// alternating and separated by "|" ("Musica (mp3)|*.mp3|..."), and converted for Qt.
#include "platform/ReplaceableService.h"
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

class QWidget;

class FileDialogs : public ReplaceableService<FileDialogs> {
public:
    virtual ~FileDialogs() = default;
    // Opens a multi-selection open dialog. dialogName tells the dialogs of a window
    // apart: each remembers the filter chosen last, so the first filter is in force only
    // the first time. picturePreview adds a preview pane for pictures. The dialog opens in
    // startFolder (the platform's default when empty). Returns the chosen files in the
    // dialog's order, or an empty list when the user cancelled.
    virtual QStringList openFiles(QWidget *owner, const QString &dialogName, const QString &filter, bool picturePreview,
                                  const QString &startFolder) = 0;
    // Lets the user choose a folder, starting in startFolder (the platform's default when
    // empty); returns it, or an empty string when cancelled.
    virtual QString pickFolder(QWidget *owner, const QString &title, const QString &startFolder) = 0;

    static FileDialogs &real(); // the implementation of this system

    // "desc|pat1;pat2|desc2|pat3" -> {"desc (pat1 pat2 PAT1 PAT2)", "desc2 (pat3 PAT3)"}.
    // Patterns get their upper-case forms too, because names on Linux are case-sensitive
    // and pictures from cameras often come as .JPG.
    static QStringList qtFilters(const QString &filter);
    // True when the file's name matches a pattern of the filter, in any case: the files
    // the dialog would offer.
    static bool matchesFilter(const QString &filter, const QString &path);
};

class QtFileDialogs : public FileDialogs {
public:
    QStringList openFiles(QWidget *owner, const QString &dialogName, const QString &filter, bool picturePreview,
                          const QString &startFolder) override;
    QString pickFolder(QWidget *owner, const QString &title, const QString &startFolder) override;
};
