#pragma once
// Page 5, "Crear ScreenSaver": where the saver goes (folder, name, kind), and the commands
// of the "ScreenSaver" menu that act on it: build, install, and start it for a look.
#include <QString>
#include <QStringList>

#include "creator/WizardPart.h"

class BuildController;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QShortcut;
class QToolButton;
class QWidget;
struct BuildOutcome;
struct BuildRequest;
struct DesktopSession;

// The output folder a window starts with, ending with '/': the program's own folder, or,
// when that cannot be written or is a system folder (an installed program, run by anyone,
// root included), the user's pictures folder, else the home folder.
QString DefaultOutputFolder(const QString &programFolder);
// A folder of the system's own hierarchies (/usr, /etc, /opt...), where files not tracked
// by the package manager do not belong.
bool IsSystemFolder(const QString &folder);

// What "Instalarlo" says (in Spanish) when the idle watcher runs the saver: that it is
// running and starts at login, the line sway users must add (from changes, what
// InstallSaver returned), and on GNOME that GNOME blanks and locks after its own delay.
QString IdleInstallMessage(const DesktopSession &session, const QStringList &changes);

class BuildPage : public WizardPart<BuildPage> {
public:
    QLineEdit *edtOutPath = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    QLineEdit *edtOutputName = nullptr;
    QGroupBox *RdoGpOutType = nullptr;
    QButtonGroup *outTypeButtons = nullptr;
    QLabel *lblBuildProgress = nullptr;
    QProgressBar *barBuildProgress = nullptr;
    QPushButton *btnCancelBuild = nullptr;
    QLabel *lblBuildResult = nullptr; // how the last build ended: where the file went, or cancelled

    QString outputFolder() const; // the output field's text
    QString outputName() const;
    int outputKind() const;
    bool built() const { return m_built; }
    QString lastBuiltFile() const { return m_lastBuiltFile; }

    // Starts the build: the pictures are prepared on a worker thread while the window
    // stays usable, shows "Imagen k de n" with its bar and offers "Cancelar".
    void scButBuildClick();
    bool building() const;
    // Asks the running build to stop before its next picture.
    void btnCancelBuildClick();
    void BrowseOutputFolder();
    void btnSetupClick();
    void btnPreviewClick();

protected:
    void buildBuildPage(QWidget *page);

    // The window closes once the running build has stopped.
    bool m_closeAfterBuild = false;

private:
    void showBuildProgress(int k, int n);
    // The end of a build: the window usable again, the outcome told, and the close asked
    // for meanwhile done.
    void buildEnded(const BuildRequest &request, const BuildOutcome &outcome);
    // The outcome's messages and fields.
    void buildFinished(const BuildRequest &request, const BuildOutcome &outcome);
    void showBuildResult(const QString &text, const QString &hint);

    BuildController *m_builder = nullptr;
    QShortcut *m_escapeCancelsBuild = nullptr;
    bool m_built = false;
    QString m_lastBuiltFile;
};
