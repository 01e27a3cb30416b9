// The main window's help menu: the manuals, the video lessons, remote assistance, the program
// update and the about box; the exit action and the toolbar's progress bar. The downloads and
// the programs they start belong to the application shell, which never starts a Windows
// program here: those paths end in the shell's own failure messages, and remote assistance,
// which fails quietly there, in one of the window's.
#include "Mainmibo.h"

#include "Splash.h"
#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"
#include "clsFile.h"
#include "clsMouseWait.h"
#include "clsVCLApplication.h"

#include <QAction>
#include <QEvent>
#include <QProgressBar>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <utility>

using quilbase::clsString;

namespace {

// The shell's download progress steps the bar, whatever the amounts.
void UpdateProgress(void* window, int64_t, int64_t) { static_cast<TfrmMainMibo*>(window)->barStatoEnter(); }
void LessonsProgress(void* window, int64_t, int64_t) { static_cast<TfrmMainMibo*>(window)->FormDeactivate(); }

void OpenManual(const clsString& path)
{
    ShellOpenOrWarn(path, quilbase::clsFile::Exists(path) ? QStringLiteral("Non riesco ad aprire il manuale")
                                                          : QStringLiteral("Non trovo il manuale"));
}

} // namespace

void TfrmMainMibo::ConnectHelpActions()
{
    const std::pair<QAction*, void (TfrmMainMibo::*)()> bodies[] = {
        {actManuale, &TfrmMainMibo::actManualeExecute},
        {actParser, &TfrmMainMibo::actParserExecute},
        {actAbout, &TfrmMainMibo::actAboutExecute},
        {actVorzel, &TfrmMainMibo::actVorzelExecute},
        {actAssistenzaRemota, &TfrmMainMibo::actAssistenzaRemotaExecute},
        {actAggiorna, &TfrmMainMibo::actAggiornaExecute},
        {actEsci, &TfrmMainMibo::actEsciExecute},
    };
    for (const auto& [action, body] : bodies) {
        connect(action, &QAction::triggered, this, [this, body = body] { (this->*body)(); });
        action->setEnabled(true);
    }
    barStato->installEventFilter(this);
}

bool TfrmMainMibo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == barStato) {
        if (event->type() == QEvent::MouseButtonPress) barStatoMouseDown();
        else if (event->type() == QEvent::FocusIn) barStatoEnter();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainMibo::actManualeExecute() { OpenManual(ProgramFolder() + "Mibo.pdf"); }

void TfrmMainMibo::actParserExecute() { OpenManual(ProgramFolder() + "Parser.pdf"); }

void TfrmMainMibo::actAboutExecute()
{
    try {
        if (!frmSplash) frmSplash = new TfrmSplash(program_);
        frmSplash->ShowModal();
    } catch (...) {
    }
}

void TfrmMainMibo::actVorzelExecute()
{
    clsMouseWait wait;
    program_.RunVideoLessons(&LessonsProgress, this, false);
    barStato->setValue(0);
}

void TfrmMainMibo::actAssistenzaRemotaExecute()
{
    clsMouseWait wait;
    // Without a site the shell has said so, and there is no support page to name.
    if (program_.RunRemoteAssistance() || program_.SiteAddress().IsEmpty()) return;
    ShowInfoBox(QStringLiteral("L'assistenza remota usa un programma per Windows, che non si può avviare su questo "
                               "sistema.\r\rLa pagina dell'assistenza sul sito dice come essere aiutati:\r\r") +
                ToAnsiString(program_.SupportPage()));
}

void TfrmMainMibo::actAggiornaExecute()
{
    clsMouseWait wait;
    if (ShowMessageBox(ToAnsiString("Vuoi aggiornare Mibo?"), false, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
        return;
    if (!program_.CheckSiteAddress()) return;
    const clsString data = EnvironmentVariable("APPDATA");
    // Without a data folder the path would start at the root of the file system.
    if (data.IsEmpty()) return;
    const clsString folder = data + "/QUIL/Mibo/Setups";
    std::error_code ignored;
    std::filesystem::create_directories(folder.c_str(), ignored);
    if (program_.DownloadAndRunSetup("[Mibo]", folder, &UpdateProgress, this, &TfrmMainMibo::SetMainCaption))
        close();
}

void TfrmMainMibo::actEsciExecute() { close(); }

void TfrmMainMibo::barStatoMouseDown() { SnapShot(this); }

void TfrmMainMibo::barStatoEnter() { StepProgress(); }

void TfrmMainMibo::SetMainCaption(const clsString& text)
{
    if (frmMainMibo) frmMainMibo->setWindowTitle(ToAnsiString(text));
}
