#pragma once
// Page 1, "Archivos": the source files (pictures or Flash movies) in showing order, their
// preview, and the output name derived from the first of them.
#include <QImage>
#include <QString>
#include <QStringList>

#include "creator/WizardPart.h"

class FlashPlayer;
class PreviewDecoder;
class QCheckBox;
class QEvent;
class QLabel;
class QListWidget;
class QObject;
class QPoint;
class QToolButton;
class QWidget;
class ThumbnailLoader;

// The output name the source page derives from a file: its name without folder and
// without its last four characters (empty for names of four characters or fewer).
QString OutputNameFromFile(const QString &path);

class SourceFilesPage : public WizardPart<SourceFilesPage> {
public:
    QListWidget *lbSourcefiles = nullptr;
    QToolButton *scButton1 = nullptr;
    QToolButton *scButton2 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLabel *imgpreview = nullptr;
    FlashPlayer *swfPreview = nullptr;
    QLabel *lblfullname = nullptr;
    QCheckBox *scchkPreviewSource = nullptr;

    QStringList sourceFiles() const;

    void scButton1Click();
    // Appends files to the source list as the add command does after its dialog.
    void addSourceFiles(const QStringList &files);
    void scButton2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    // Shows the selected file. A picture is decoded on a worker thread, so moving through
    // a list of large photographs never waits: a line chosen while one is decoded is
    // decoded next, the lines passed over meanwhile are not.
    void lbSourcefilesClick();
    bool previewPending() const;
    // The small pictures of the list's lines are still being made (on a worker).
    bool thumbnailsPending() const;
    void scchkPreviewSourceClick();
    void lbSourcefilesMouseMove(const QPoint &viewportPos);
    // Swaps the selected line of a file list (this page's or the sounds page's) with its
    // neighbour; the selection follows the moved file.
    static void MoveListItem(QListWidget *list, bool up);

protected:
    void buildFilesPage(QWidget *page);
    // The list's mouse and drag events; true when the event is taken.
    bool sourceListEvent(QObject *watched, QEvent *event);

private:
    void sourceFilesDropped(const QStringList &files);
    void requestThumbnails();
    void showThumbnail(const QString &path, const QImage &picture);

    PreviewDecoder *m_preview = nullptr;
    ThumbnailLoader *m_thumbnails = nullptr;
    // Changes of the current line, to tell a click that changed it from one on the line
    // already current.
    int m_rowChanges = 0, m_rowChangesAtPress = 0;
};
