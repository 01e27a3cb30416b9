// The shell's downloads of other programs: the program's setup found through the release list,
// the remote-assistance tool delivered as a package, and the video-lesson module's installer.
// Every downloaded file is checked against its expected MD5 digest before it is unpacked or
// started; a Windows program is never started here, so those paths end as failures.
#include "clsVCLApplication.h"

#include "Utilitiescomuni.h"
#include "clsFile.h"
#include "clsMouseWait.h"
#include "clsPackage.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

struct Release {
    clsString Address;
    clsString Digest;
};

// The line after the first line equal to key (ignoring case): address, tab, digest. False
// when the list holds no such line.
bool FindRelease(const clsString& listPath, const clsString& key, Release& release)
{
    clsStrings lines;
    lines.LoadFromFile(listPath);
    for (int i = 0; i < lines.Count(); ++i) {
        if (lines.ValueAt(i).CompareNoCase(key) != 0) continue;
        clsStrings fields;
        fields.Split(lines.ValueAt(i + 1), '\t');
        release.Address = fields.ValueAt(0);
        release.Digest = fields.ValueAt(1);
        return true;
    }
    return false;
}

// The text after the last "/", ":" or "\"; empty when it could name anything but a file in
// the target folder.
clsString SetupFileName(const clsString& address)
{
    int start = 0;
    for (int i = 0; i < address.Length(); ++i)
        if (address[i] == '/' || address[i] == ':' || address[i] == '\\') start = i + 1;
    const clsString name = address.Mid(start);
    const std::string text(name.c_str(), static_cast<size_t>(name.Length()));
    if (text.empty() || text == "." || text.find("..") != std::string::npos) return {};
    return name;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

void MakeFolder(const clsString& folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder.c_str(), ignored);
}

} // namespace

bool clsVCLApplication::FileDigestMatches(const clsString& path, const clsString& expected)
{
    clsString bytes;
    if (bytes.LoadFromFile(path) != clsFile::Size(path)) return false;
    return !expected.IsEmpty() && bytes.MD5(false).CompareNoCase(expected) == 0;
}

// The steps both updates share. True when the setup was downloaded to path and its digest
// matched; mismatch tells a failed check (the file deleted) from a failed download.
static bool FetchSetup(clsVCLApplication& shell, const clsString& key, const clsString& folder,
                       const clsString& listPrefix, clsVCLApplication::TProgressCallback progress, void* context,
                       const clsVCLApplication::TStatusCallback& status, bool pause, clsString& path, bool& mismatch)
{
    mismatch = false;
    status("download di release.txt...");
    // A private folder of its own, so nobody else can plant the list or a link in its place.
    const clsString listFolder = TempFolder(true);
    if (listFolder.IsEmpty()) return false;
    const clsString list = listFolder + "/" + listPrefix + "." + clsString::UniqueName("txt");
    Release release;
    const bool fetched = shell.FetchUrl(shell.SiteAddress() + "/release/release.txt", list, progress, context);
    const bool found = fetched && FindRelease(list, key, release);
    clsFile::Remove(list);
    std::error_code ignored;
    std::filesystem::remove(listFolder.c_str(), ignored);
    if (!found) return false;
    const clsString name = SetupFileName(release.Address);
    if (name.IsEmpty()) return false;
    path = folder + "/" + name;
    status("download di " + name);
    clsFile::Remove(path);
    if (!shell.FetchUrl(release.Address, path, progress, context)) return false;
    status("verifica file...");
    if (pause) Pause();
    if (!clsVCLApplication::FileDigestMatches(path, release.Digest)) {
        status("verifica fallita!");
        clsFile::Remove(path);
        mismatch = true;
        return false;
    }
    return true;
}

bool clsVCLApplication::DownloadAndRunSetup(const clsString& key, const clsString& targetFolder,
                                            TProgressCallback progress, void* context, const TStatusCallback& status)
{
    if (!CheckSiteAddress()) return false;
    const TStatusCallback report = status ? status : [](const clsString&) {};
    bool mismatch = false;
    clsString path;
    const bool fetched = FetchSetup(*this, key, targetFolder, "qlsrel", progress, context, report, false, path, mismatch);
    if (mismatch) ShowInfoBox(ToAnsiString("Errore: il download del file \r" + path + "\r non \xE8 riuscito!"));
    bool started = false;
    if (fetched) {
        report("avvio setup...");
        ShowInfoBox(ToAnsiString("Il download del file \r\r" + path + "\r\r \xE8" " stato completato."));
        // ShellRun answers false when the program started; a Windows setup never does here, and
        // the window must then stay open.
        started = !ShellRun(path);
    }
    if (!started) Ask("Non riesco a scaricare il file dal server.", true, false);
    return started;
}

bool clsVCLApplication::UpdateProgram(TProgressCallback progress, void* context, const clsString& targetFolder)
{
    if (!CheckSiteAddress()) return false;
    clsMouseWait wait;
    const clsString folder = targetFolder.IsEmpty() ? TempFolder(false) : targetFolder;
    bool mismatch = false;
    clsString path;
    const bool fetched = FetchSetup(*this, "[" + productName_ + "]", folder, "quil", progress, context,
                                    [this](const clsString& text) { ShowStatus(text); }, true, path, mismatch);
    bool started = false;
    if (fetched) {
        ShowStatus("avvio setup...");
        Ask("Ho scaricato il file\r\r" + path.DirectoryOf() + "\r\r" + path.FileName(), false, false);
        Pause();
        started = !ShellRun(path);
    }
    if (!started) Ask("Errore: non riesco ad aggiornare il programma.", true, false);
    return started;
}

// ---- remote assistance and lessons ----

bool clsVCLApplication::RunRemoteAssistance(TProgressCallback progress, void* context)
{
    clsMouseWait wait;
    const clsString folder = GetEnvironmentVariable("APPDATA") + "/QUIL/Help";
    const clsString tool = folder + "/Supp008.exe";
    try {
        ShowStatus("Attendi...");
        if (!clsFile::Exists(tool)) {
            if (!CheckSiteAddress()) return false;
            ShowStatus("Scarico l'assistenza remota...");
            MakeFolder(folder);
            const clsString package = folder + "/Supp008.dat";
            clsFile::Remove(package);
            if (!FetchUrl(siteAddress_ + "/download/Supp008.zip", package, progress, context)) return false;
            if (FileDigestMatches(package, ReadSetting("Supp008MD5", clsString()))) {
                clsPackage::Extract(package, folder, clsString());
            } else {
                ShowStatus("verifica fallita!");
                clsFile::Remove(package);
            }
        }
        if (clsFile::Exists(tool)) {
            ShowStatus("Apro l'assistenza remota...");
            // The tool is a Windows program: ShellRun refuses it, and the support page follows.
            if (!ShellRun(tool)) {
                ShowStatus("Ok");
                return true;
            }
        }
    } catch (...) {
    }
    ShowStatus("Software di Assistenza non disponibile.");
    if (CheckSiteAddress()) ShellRun(SupportPage());
    return false;
}

bool clsVCLApplication::RunVideoLessons(TProgressCallback progress, void* context, bool test)
{
    try {
        const clsString module = ReadRegistryString("Software\\Quil\\Vorzel", "ExePath", clsString());
        if (!module.IsEmpty() && clsFile::Exists(module) && !ShellRun(module)) return true;
        const int answer = ShowMessageBox(
            ToAnsiString("Il modulo per le video lezioni \"Vorzel\" non \xE8 stato installato. Vuoi scaricarlo "
                         "gratuitamente dal nostro sito?"),
            false, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDYES) {
            if (!test && !CheckSiteAddress()) return false;
            const clsString folder = GetEnvironmentVariable("APPDATA") + "/QUIL/Vorzel";
            MakeFolder(folder);
            const clsString installer = folder + "/setup.vorzel.exe";
            const clsString site = test ? ReadSetting("TestSite", "https://127.0.0.1") : siteAddress_;
            if (FetchUrl(site + "/download/setup.vorzel.exe", installer, progress, context)) {
                if (!FileDigestMatches(installer, ReadSetting("VorzelMD5", clsString()))) {
                    ShowStatus("verifica fallita!");
                    clsFile::Remove(installer);
                } else if (!ShellRun(installer)) {
                    return true;
                }
            }
        }
    } catch (...) {
    }
    ShowInfoBox(ToAnsiString("Non riesco ad eseguire il modulo per le video lezioni \"Vorzel\"."));
    return false;
}
