#pragma once
// The creator's main window, TSaverForm: a six-page wizard that holds the whole project
// (SaverProject) in its controls and fields, writes the automatic project file, and
// builds, installs and previews the screensaver. Each page is a part of the window, in
// a file of its own, that holds the page's controls and handlers; the window itself
// keeps the pages together: navigation, menus, the message filter, the project file and
// closing, and the one place where errors are shown.
#include <QKeySequence>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>

#include "builder/WritePackage.h"
#include "creator/BuildPage.h"
#include "creator/EffectsPage.h"
#include "creator/OptionsPage.h"
#include "creator/SoundsPage.h"
#include "creator/SourceFilesPage.h"
#include "creator/TypePage.h"

class QAbstractButton;
class QAction;
class QTabWidget;
class QToolButton;
struct ErrorMessage;
struct SaverProject;

// The pages of the wizard, in tab order.
enum WizardPage { PageType = 0, PageFiles, PageSounds, PageOptions, PageEffects, PageBuild, PageCount };

// The application title: the taskbar's text and the caption of the window's own boxes.
inline const QString AppTitle = QStringLiteral("NUVIRA ");

class TSaverForm : public QMainWindow,
                   public TypePage,
                   public SourceFilesPage,
                   public SoundsPage,
                   public OptionsPage,
                   public EffectsPage,
                   public BuildPage {
    Q_OBJECT
public:
    explicit TSaverForm(QWidget *parent = nullptr);
    ~TSaverForm() override;

    // --- the project file -------------------------------------------------------------
    // Writes every setting to projectFile (throws ProfileWriteError when refused).
    void WriteProjectFile();
    // Compares the window with projectFile; sets unchanged when everything matches.
    bool ProjectMatchesFile();
    // The close check; false when the close must not go on (the write failed).
    bool FormCloseQuery();

    // --- navigation -------------------------------------------------------------------
    void scPageWizClick();
    void SaverType1_oldClick();
    void SelectFiles1_oldClick();
    void Souns1_oldClick();
    void Options1_oldClick();
    void Effects1_oldClick();
    void Build1_oldClick();
    // Makes a page the active one and runs the page-change handling.
    void goToPage(int page);

    // --- SaverProject, read in place (the pages hold the rest) --------------------------
    QString projectFile() const { return m_projectFile; }
    bool unchanged() const { return m_unchanged; }
    // The project as a value, as the controls hold it now.
    SaverProject project() const;
    // The settings the package writer takes from the project.
    PackageSettings packageSettings() const;

    // --- for the pages --------------------------------------------------------------------
    // Shows an error to the user, in the words ErrorTexts gave it.
    void showError(const ErrorMessage &message);
    void showError(const QString &text);
    // Runs a handler; an error that leaves it is shown.
    void guarded(const std::function<void()> &handler);
    // The events of a file list's viewport: files dragged onto it, dropped (given to
    // dropped, guarded), and the mouse moving over it. True when the event is taken.
    bool fileListEvent(QEvent *event, const std::function<void(const QStringList &)> &dropped,
                       const std::function<void(const QPoint &)> &moved);
    // Runs the handler, guarded, whenever the sender emits the signal.
    template <class Sender, class Signal, class Part>
    void onSignal(Sender *sender, Signal signal, void (Part::*handler)())
    {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    }
    // Runs the handler, guarded, when the button becomes checked.
    template <class Part> void onChecked(QAbstractButton *button, void (Part::*handler)())
    {
        onToggledOn(button, [this, handler] { (this->*handler)(); });
    }
    // Runs the handler, guarded, when the key is pressed within the widget.
    template <class Part> void onKey(const QKeySequence &key, QWidget *widget, void (Part::*handler)())
    {
        onKeyPress(key, widget, [this, handler] { (this->*handler)(); });
    }

    // Page 0 and navigation
    QTabWidget *scPageWiz = nullptr;
    QToolButton *nextButtons[PageCount - 1] = {};
    // Menus
    QAction *mnuBuild = nullptr;
    QAction *mnuInstall = nullptr;
    QAction *mnuPreview = nullptr;
    QAction *goToItems[PageCount] = {};

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void buildMenus();
    QToolButton *addNextButton(QWidget *page, int fromPage, const QString &hint);
    void onToggledOn(QAbstractButton *button, const std::function<void()> &handler);
    void onKeyPress(const QKeySequence &key, QWidget *widget, const std::function<void()> &handler);

    QString m_projectFile;
    bool m_unchanged = false;
    bool m_navigating = false;
};
