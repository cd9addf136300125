/*
 * Lays out the build page of the creator's wizard and drives a build from it: the chosen folder,
 * name and .scr or .exe kind become a BuildRequest that a BuildController runs on a worker thread.
 * While the build runs, the build, install and preview menus are off, a busy cursor shows,
 * progress updates a label and bar, and Escape or the cancel button asks the build to stop.
 * buildEnded undoes all of that and then reports the outcome. The last built path is kept for the
 * install and preview actions, which act only when that file exists.
 */
#include "creator/BuildPage.h"
#include "builder/BuildCommand.h"
#include "builder/Install.h"
#include "creator/BuildController.h"
#include "creator/ErrorTexts.h"
#include "creator/PageWidgets.h"
#include "creator/UserSettings.h"
#include "creator/mainUnit.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"
#include "platform/MessageService.h"
#include "platform/Process.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace {

const QString BuildFirst = QStringLiteral("Construye primero el protector");

} // namespace

// A folder counts as a system one when it is / or lies under one of these tops; symbolic links are
// resolved first, so a link into /usr counts too.
bool IsSystemFolder(const QString &folder)
{
    // Where a Debian system keeps its programs, libraries and configuration (/usr and
    // /usr/local hold installed programs). /var, /srv and /home are left out: work folders
    // (a checkout under /var/lib/ci) live there.
    static const QStringList system{QStringLiteral("/bin"),   QStringLiteral("/boot"),   QStringLiteral("/dev"),
                                    QStringLiteral("/etc"),   QStringLiteral("/lib"),    QStringLiteral("/lib32"),
                                    QStringLiteral("/lib64"), QStringLiteral("/libx32"), QStringLiteral("/opt"),
                                    QStringLiteral("/proc"),  QStringLiteral("/sbin"),   QStringLiteral("/sys"),
                                    QStringLiteral("/usr")};
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; the cleaned absolute path is
    // compared instead.
    const QString path = canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
    if (path == QLatin1String("/")) return true;
    // A top matches only as a whole path component: "/usr/local" is a system folder, "/usrdata" is
    // not.
    return std::any_of(system.begin(), system.end(),
                       [&](const QString &top) { return path == top || path.startsWith(top + QLatin1Char('/')); });
}

QString DefaultOutputFolder(const QString &programFolder)
{
    const auto writableFolder = [](const QString &folder) {
        const QFileInfo info(folder);
        return !folder.isEmpty() && info.isDir() && info.isWritable();
    };
    // The creator's own folder (a build of its source) unless it is a system one: an
    // installed creator, even run by root who may write there, starts in the pictures.
    QString folder = programFolder;
    // A missing or read-only folder, or a system one, gives way to the user's pictures folder, and
    // that in turn to home, which itself is not checked.
    if (!writableFolder(folder) || IsSystemFolder(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!writableFolder(folder)) folder = QDir::homePath();
    // Always ends with a slash, e.g. "/home/u/Pictures" becomes "/home/u/Pictures/".
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void BuildPage::buildBuildPage(QWidget *page)
{
    TSaverForm &w = form();
    captionPanel(page, QStringLiteral("  Destino del ScreenSaver:"), QRect(8, 8, 428, 24));
    edtOutPath = new QLineEdit(page);
    // Read-only: the folder changes only through the browse button.
    edtOutPath->setReadOnly(true);
    edtOutPath->setGeometry(8, 36, 392, 26);
    SpeedButton8 = new QToolButton(page);
    SpeedButton8->setText(QStringLiteral("..."));
    SpeedButton8->setGeometry(406, 36, 30, 26);
    w.onSignal(SpeedButton8, &QToolButton::clicked, &BuildPage::BrowseOutputFolder);

    captionPanel(page, QStringLiteral("  Nombre del ScreenSaver ( Scr ):"), QRect(8, 72, 428, 24));
    edtOutputName = new QLineEdit(page);
    edtOutputName->setGeometry(8, 100, 428, 26);

    RdoGpOutType = new QGroupBox(QStringLiteral(" Tipo de Archivo - ScreenSaver o Ejecutable "), page);
    RdoGpOutType->setGeometry(8, 134, 428, 54);
    // The ids, 0 for .scr and 1 for .exe, are what outputKind passes to OutputPath; the group is
    // owned by the form.
    outTypeButtons = new QButtonGroup(&w);
    auto *scr = new QRadioButton(QStringLiteral("*.Scr"), RdoGpOutType);
    scr->setGeometry(14, 22, 190, 24);
    auto *exe = new QRadioButton(QStringLiteral("*.Exe"), RdoGpOutType);
    exe->setGeometry(222, 22, 190, 24);
    outTypeButtons->addButton(scr, 0);
    outTypeButtons->addButton(exe, 1);
    scr->setChecked(true);

    lblBuildProgress = new QLabel(page);
    lblBuildProgress->setGeometry(8, 198, 428, 18);
    barBuildProgress = new QProgressBar(page);
    barBuildProgress->setGeometry(8, 218, 340, 18);
    btnCancelBuild = new QPushButton(QStringLiteral("Cancelar"), page);
    btnCancelBuild->setGeometry(356, 214, 80, 26);
    lblBuildResult = new QLabel(page);
    lblBuildResult->setGeometry(8, 244, 428, 18);
    // Plain text, so a saved path is never read as markup.
    lblBuildResult->setTextFormat(Qt::PlainText);
    // The progress row and the result stay hidden until a build reports progress or ends.
    lblBuildProgress->hide();
    barBuildProgress->hide();
    btnCancelBuild->hide();
    lblBuildResult->hide();
    w.onSignal(btnCancelBuild, &QPushButton::clicked, &BuildPage::btnCancelBuildClick);

    // Owned by the form, so a build still running when the form is destroyed is cancelled and
    // waited for by the controller's destructor.
    m_builder = new BuildController(&w);
    QObject::connect(m_builder, &BuildController::progress, &w, [this](int k, int n) { showBuildProgress(k, n); });
    QObject::connect(
        m_builder, &BuildController::finished, &w,
        [this](const BuildRequest &request, const BuildOutcome &outcome) { buildEnded(request, outcome); });
    // Only while a build runs, so Escape keeps its meaning everywhere else.
    m_escapeCancelsBuild = new QShortcut(Qt::Key_Escape, &w);
    // scButBuildClick enables it and buildEnded disables it again.
    m_escapeCancelsBuild->setEnabled(false);
    QObject::connect(m_escapeCancelsBuild, &QShortcut::activated, &w, [this] {
        // Does nothing once cancel has been pressed, because the button is disabled then.
        if (building() && btnCancelBuild->isEnabled()) form().guarded([this] { btnCancelBuildClick(); });
    });
}

QString BuildPage::outputFolder() const { return edtOutPath->text(); }
QString BuildPage::outputName() const { return edtOutputName->text(); }
int BuildPage::outputKind() const { return outTypeButtons->checkedId(); }
bool BuildPage::building() const { return m_builder->running(); }

void BuildPage::BrowseOutputFolder()
{
    QString folder =
        FileDialogs::current().pickFolder(&form(), QStringLiteral("Especifica un directorio  "), outputFolder());
    if (folder.isEmpty()) return;
    // Stored with a trailing slash, like the result of DefaultOutputFolder.
    if (!folder.endsWith('/')) folder += '/';
    edtOutPath->setText(folder);
    UserSettings::rememberFolder(QStringLiteral("output"), folder);
}

void BuildPage::showBuildProgress(int k, int n)
{
    // The label names the picture being prepared; the bar shows the same number.
    lblBuildProgress->setText(QStringLiteral("Imagen %1 de %2").arg(k + 1).arg(n));
    barBuildProgress->setRange(0, n);
    barBuildProgress->setValue(k + 1);
    // The row first appears at the first progress report, not when the build starts.
    lblBuildProgress->show();
    barBuildProgress->show();
    btnCancelBuild->show();
}

void BuildPage::scButBuildClick()
{
    // A second click while a build runs does nothing.
    if (building()) return;
    TSaverForm &w = form();
    // The application-start cursor: working, and the window still takes input.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (w.scPageWiz->currentIndex() != PageBuild) w.goToPage(PageBuild);
    w.stopMusicPreview();
    BuildRequest request;
    request.sources = w.sourceFiles();
    request.settings = w.packageSettings();
    // Without sources no output path is made or checked; the request still goes to the controller
    // with an empty output.
    if (!request.sources.isEmpty()) {
        request.output = OutputPath(outputFolder(), outputName(), request.sources.first(), outputKind());
        // The saver goes into the output folder under a name that is only a name, and
        // nothing is written when it is not.
        OutputNameProblem problem = CheckOutputName(outputName());
        // The name check runs first; control characters are then looked for in the whole path,
        // folder included.
        if (problem == OutputNameProblem::None && HasControlCharacters(request.output))
            problem = OutputNameProblem::ControlCharacters;
        if (problem != OutputNameProblem::None) {
            w.showError(ErrorTexts::BadOutputName(problem));
            // Each early return restores the cursor set above; otherwise buildEnded restores it.
            QApplication::restoreOverrideCursor();
            return;
        }
    }

    // These stay off until buildEnded turns them back on.
    for (QAction *a : {w.mnuBuild, w.mnuInstall, w.mnuPreview}) a->setEnabled(false);
    btnCancelBuild->setEnabled(true);
    lblBuildResult->hide();
    m_escapeCancelsBuild->setEnabled(true);
    m_builder->start(request);
}

void BuildPage::btnCancelBuildClick()
{
    // The worker reads the flag between pictures, so the build stops before its next picture and
    // still ends through buildEnded.
    m_builder->cancel();
    btnCancelBuild->setEnabled(false);
}

void BuildPage::buildEnded(const BuildRequest &request, const BuildOutcome &outcome)
{
    TSaverForm &w = form();
    // Cursor, shortcut, menus and progress row are restored before buildFinished shows any dialog.
    QApplication::restoreOverrideCursor();
    m_escapeCancelsBuild->setEnabled(false);
    for (QAction *a : {w.mnuBuild, w.mnuInstall, w.mnuPreview}) a->setEnabled(true);
    lblBuildProgress->hide();
    barBuildProgress->hide();
    btnCancelBuild->hide();
    // The report runs inside guarded; m_closeAfterBuild is cleared before close, so the window is
    // closed only once.
    w.guarded([&] { buildFinished(request, outcome); });
    if (m_closeAfterBuild) {
        m_closeAfterBuild = false;
        w.close();
    }
}

void BuildPage::buildFinished(const BuildRequest &request, const BuildOutcome &outcome)
{
    TSaverForm &w = form();
    // A refusal returns before m_lastBuiltFile is set, so the previously built file stays the one
    // that install and preview use.
    if (const std::optional<QString> refusal = ErrorTexts::BuildRefusal(outcome)) {
        w.showError(*refusal);
        return;
    }
    // Only a successful build sets m_built.
    if (outcome.ok()) {
        showBuildResult(QStringLiteral("Guardado en %1").arg(request.output), request.output);
        MessageService::box(QStringLiteral("Proceso hecho "), QStringLiteral("Informacion"), MsgIcon::Information,
                            MsgButtons::Ok, &w);
        m_built = true;
    } else if (outcome.failure == BuildOutcome::Failure::Cancelled) {
        // The user asked for it; the output folder is as it was.
        showBuildResult(QStringLiteral("Construcción cancelada: no se ha guardado nada"), QString());
    } else {
        // The cause first where the user can act on it; then the build's own verdict,
        // with the file at fault and the library's words as its details. A runtime that
        // could not be written fails as loudly as a failed writer.
        if (const std::optional<ErrorMessage> cause = ErrorTexts::BuildFailureCause(outcome)) w.showError(*cause);
        MessageService::box(QStringLiteral("Proceso falló !"), QStringLiteral("Informacion"), MsgIcon::Information,
                            MsgButtons::Ok, &w, ErrorTexts::BuildFailureDetails(outcome));
    }
    // Set after a failed or cancelled build too; install and preview check that the file exists
    // before using it.
    m_lastBuiltFile = request.output;
}

void BuildPage::showBuildResult(const QString &text, const QString &hint)
{
    // Elided in the middle to the label's width, so the start and end of a long path stay visible;
    // the full output path is the tooltip, and an empty hint clears it.
    lblBuildResult->setText(lblBuildResult->fontMetrics().elidedText(text, Qt::ElideMiddle, lblBuildResult->width()));
    lblBuildResult->setToolTip(hint);
    lblBuildResult->show();
}

void BuildPage::btnSetupClick()
{
    TSaverForm &w = form();
    if (!QFileInfo(m_lastBuiltFile).isFile()) {
        MessageService::box(BuildFirst, AppTitle, MsgIcon::Information, MsgButtons::Ok, &w);
        return;
    }
    // Read before InstallSaver and used both to pick the saver host and to word the message.
    const DesktopSession session = Desktop::current().session();
    QStringList changes;
    try {
        changes = InstallSaver(m_lastBuiltFile);
    } catch (const std::runtime_error &e) {
        MessageService::box(ErrorTexts::InstallFailed(e), AppTitle, MsgIcon::Critical, MsgButtons::Ok, &w);
        return;
    }
    // Where xscreensaver hosts the saver, its settings are opened instead of showing a message.
    if (ChooseSaverHost(session) == SaverHost::XScreenSaver) {
        Desktop::current().openScreensaverSettings();
        return;
    }
    MessageService::box(IdleInstallMessage(session, changes), AppTitle, MsgIcon::Information, MsgButtons::Ok, &w);
}

QString IdleInstallMessage(const DesktopSession &session, const QStringList &changes)
{
    QString text = QString::fromUtf8(
        "Listo: el protector de pantalla aparecerá cuando el equipo lleve un rato sin usarse, y se cierra al "
        "volver a usarlo. Lo pone en marcha nuvira-idle, que ya está funcionando y se iniciará al entrar en la "
        "sesión (~/.config/autostart/nuvira-idle.desktop).");
    for (const QString &c : changes) {
        // Each change line holding this marker adds the text after it, the line sway needs: "add
        // to ~/.config/sway/config: exec x" appends "exec x".
        const QString marker = QStringLiteral("add to ~/.config/sway/config: ");
        if (const qsizetype at = c.indexOf(marker); at >= 0)
            text += QString::fromUtf8("\n\nsway no lee esas entradas: añade esta línea a ~/.config/sway/config:\n") +
                    c.mid(at + marker.size());
    }
    // Matched case-insensitively anywhere in the desktop name, so a name listing several desktops
    // with GNOME among them counts too.
    if (session.desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        text += QString::fromUtf8("\n\nGNOME apaga y bloquea la pantalla cuando pasa su propio tiempo de inactividad "
                                  "(Configuración > Energía > Pantalla en negro): el protector se muestra un minuto "
                                  "antes.");
    return text;
}

void BuildPage::btnPreviewClick()
{
    if (!QFileInfo(m_lastBuiltFile).isFile()) {
        MessageService::box(BuildFirst, AppTitle, MsgIcon::Information, MsgButtons::Ok, &form());
        return;
    }
    // The saver file is started on its own with no arguments; whether it launches is not checked.
    Process::current().startDetached(m_lastBuiltFile, {});
}
