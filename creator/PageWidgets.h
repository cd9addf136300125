#pragma once
// What the wizard's pages are made of: their panels and buttons, and the file lists of the
// source files and sounds pages, whose lines show a file's name and hold its full path.
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QWidget;

// A caption panel: a raised frame with a text, like the wizard's header panels.
QLabel *captionPanel(QWidget *parent, const QString &text, const QRect &geometry);
// A button showing a picture of the style, with its hint.
QToolButton *pictureButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &hint, const QRect &geometry);
// A "Vista Preeliminar" panel; returns its check box, checked.
QCheckBox *previewPanel(QWidget *parent, const QRect &geometry);

// A file list with its buttons beside it: add, remove, and move up and down.
struct FileListControls {
    QListWidget *list;
    QToolButton *add, *remove, *up, *down;
};
// The list at the page's top left, listWidth wide, tracking the mouse and taking drops;
// the buttons in a column to its right.
FileListControls fileListControls(QWidget *page, int listWidth, const QString &addHint, const QString &removeHint);

// The selected line of a single-selection list, or -1. Read from the selection, not
// from the current line: a drag across the list selects a line before it makes it
// current, and the click event comes in between.
int selectedRow(const QListWidget *list);
// Selects a line the way the program does: no click event of the list is raised.
void selectRow(QListWidget *list, int row);

// The data role of a file list's line that holds the file's full path.
constexpr int PathRole = Qt::UserRole + 1;
// The full path of a file list's line; a line that carries none is its path itself.
QString itemPath(const QListWidgetItem *item);
QStringList listPaths(const QListWidget *list);
// Appends a line showing the file's name, with the full path as its hint.
void addFileLine(QListWidget *list, const QString &path);
// Opens a file dialog in the folder it was left in last time, and remembers the folder of
// the files chosen.
QStringList openFilesRemembering(QWidget *owner, const QString &dialogName, const QString &filter, bool picturePreview);
// The files of a drop on a file list whose add dialog offers filter: those it would
// offer, and the others.
struct DroppedFiles {
    QStringList accepted, refused;
};
DroppedFiles sortDroppedFiles(const QStringList &files, const QString &filter);

// A preview keeps the picture at the size it is shown, in device pixels, never a
// full-size copy of what may be a photograph of a hundred megapixels.
QPixmap previewPixmap(const QImage &fitted, qreal ratio);
