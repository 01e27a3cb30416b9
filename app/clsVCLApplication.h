// clsVCLApplication: the application shell, base of the one program object. It keeps the
// product's identity, the archive component the program works on with the hooks that open,
// save, close, create, declare, clean and upgrade its archive, the bridge to the external call
// library, the per-user settings key and the command line as key=value pairs.
//
// The derived program object overrides DefineTables, CleanArchive and UpgradeArchive; the rest
// is the shell's own. Every archive hook does nothing without an archive component.
#pragma once

#include "AnsiString.h"
#include "clsQuilCall.h"
#include "clsString.h"
#include "clsStrings.h"

#include <cstdint>
#include <functional>

class TOrtanisArchive;
namespace quilbase {
class clsXML;
}

class clsVCLApplication {
public:
    using clsString = quilbase::clsString;
    using clsStrings = quilbase::clsStrings;
    // Download progress: context, bytes done, bytes expected. The bridge does not report it.
    using TProgressCallback = void (*)(void* context, int64_t done, int64_t total);
    // One status text of a long operation.
    using TStatusCallback = std::function<void(const clsString& text)>;

    // Command types of a web command.
    static constexpr int kPost = 0;
    static constexpr int kGet = 1;
    static constexpr int kPatch = 2;

    // args[1..count-1] become the command-line pairs (args[0] is the program).
    clsVCLApplication(const clsString& productName, const clsString& productCode, const clsString& siteAddress,
                      int argumentCount = 0, const char* const* arguments = nullptr);
    virtual ~clsVCLApplication();
    clsVCLApplication(const clsVCLApplication&) = delete;
    clsVCLApplication& operator=(const clsVCLApplication&) = delete;

    // The program object, or null before it is built and after it is gone.
    static clsVCLApplication* Current() { return current_; }

    // A modal box titled with the product name: Yes/No with question, else OK; a warning icon
    // with warning, else information. True only for Yes.
    virtual bool Ask(const clsString& text, bool warning, bool question);
    // Status texts of long operations; this program shows none.
    virtual void ShowStatus(const clsString& text);
    // Fetches the release list, downloads the setup named for "[<product>]" into the folder (the
    // temporary folder when empty), checks its digest and starts it. True when it started.
    virtual bool UpdateProgram(TProgressCallback progress, void* context, const clsString& targetFolder);
    // Without a site address it says so instead (CheckSiteAddress).
    virtual void OpenProductPage();
    virtual void SetArchiveComponent(TOrtanisArchive* component);
    // What the user chose after the save of an archive being closed failed.
    enum TFailedSaveChoice { fsRetry, fsSaveElsewhere, fsDiscard, fsKeepOpen };
    // Asked with the archive's file and the failure's errno; for fsSaveElsewhere it fills the
    // other file's name. The main window installs one; without it the archive stays open.
    using TFailedSaveQuestion = std::function<TFailedSaveChoice(const clsString& path, int error, clsString& other)>;

    // Closes the current archive, then loads the file and connects; nothing when the current
    // archive stays open.
    virtual void OpenArchive(const clsString& fileName);
    // The box after a load found the archive damaged: what it holds now and where the file as
    // found is kept, or that no copy could be made and the file is not saved over.
    static AnsiString DamagedArchiveText(const clsString& path, int tables, int64_t rows, const clsString& copy,
                                         int copyError);
    // True when saved, or when there is nothing connected to save; a failure is said in a box
    // that names the file and the cause.
    virtual bool SaveArchive();
    // Saves first; only a connected archive is closed. When the save fails the user chooses;
    // false when the archive stays open.
    virtual bool CloseArchive();
    void SetFailedSaveQuestion(TFailedSaveQuestion question) { failedSaveQuestion_ = std::move(question); }
    // The box after the open archive could not be saved.
    static void ShowFailedSave(const clsString& path, int error);
    // The text that names the file and the cause of a failed save.
    static AnsiString FailedSaveText(const clsString& path, int error);
    virtual void DefineTables();
    virtual void CleanArchive();
    // 1 when the archive was upgraded and saved, 0 when it needed nothing.
    virtual int UpgradeArchive();
    // Deletes the rows of table whose parent row in parentTable is gone, with one statement.
    virtual void DeleteOrphans(const clsString& table, const clsString& keyField, const clsString& parentTable,
                               const clsString& parentKeyField, const clsString& extraCondition);
    // The command line holds -hide=true (any case).
    virtual bool IsHidden();

    // ---- settings under HKEY_CURRENT_USER\Software\Quil\<product> ----
    clsString ReadSetting(const clsString& name, const clsString& defaultValue) const;
    bool WriteSetting(const clsString& name, const clsString& value);
    // How many backups a save of the program's archives leaves: "SaveBackups", a whole number
    // from 0 (all) up; 10 when it is missing or anything else.
    int SaveBackups() const;
    // Points the component at the default archive when its file is missing or below 1000 bytes,
    // making the default from its model or, failing that, as a new archive. True when the file
    // the component names exists.
    bool PrepareDefaultArchive();
    // $APPDATA/QUIL/<product>/<product>.dat
    clsString DefaultArchivePath() const;
    // A new archive with the program's tables, saved, left named but disconnected. False when
    // the current archive stays open or the new file could not be written (said in a box).
    bool NewArchive(const clsString& fileName);

    // ---- program updates, remote assistance, lessons ----
    // These need the site: without a site address each says so through CheckSiteAddress and
    // fetches, starts and opens nothing.
    // True when a site address is set; otherwise a box says it is not and names its setting.
    bool CheckSiteAddress();
    // As UpdateProgram for the release list's key, reporting through status and boxes.
    bool DownloadAndRunSetup(const clsString& key, const clsString& targetFolder, TProgressCallback progress,
                             void* context, const TStatusCallback& status);
    // Starts the remote-assistance tool, fetching and unpacking it first when missing. False,
    // with the support page opened, when it cannot be started.
    bool RunRemoteAssistance(TProgressCallback progress = nullptr, void* context = nullptr);
    // Starts the video-lesson module, or offers to download and start its installer.
    bool RunVideoLessons(TProgressCallback progress, void* context, bool test);
    // The MD5 digest of the file's bytes equals expected, ignoring case.
    static bool FileDigestMatches(const clsString& path, const clsString& expected);

    // ---- the external call library ----
    // 0 on success; 1 when the library is missing (said in a box each time) or the call failed.
    int CallService(const quilbase::clsXML& document, clsString& reply);
    // True on success; an empty address sends nothing.
    bool SendRequest(const clsString& address, clsString& reply, const clsStrings& fields, int commandType);
    // A "get" of the address, or a "post" of its query pairs; the reply replaces target when it
    // is named. True when the request succeeded with a reply that is not empty.
    bool FetchUrl(const clsString& address, const clsString& target, TProgressCallback progress = nullptr,
                  void* context = nullptr, const clsString& unused1 = clsString(),
                  const clsString& unused2 = clsString());
    // Adds quil/commands/command to the document; false for an empty address.
    static bool BuildCommandXml(quilbase::clsXML& document, const clsString& address, const clsStrings& fields,
                                int commandType);
    // Tells the maker's site that the program started; skipped without a site address or when
    // the "Announce" setting is "false". The program calls it once its window shows.
    void AnnounceStart();

    const clsString& ProductName() const { return productName_; }
    const clsString& ProductCode() const { return productCode_; }
    const clsString& SiteAddress() const { return siteAddress_; }
    // The site's page that tells how to reach the maker's assistance.
    clsString SupportPage() const { return siteAddress_ + "/index-assistenza-quil.php"; }
    const clsStrings& CommandLine() const { return commandLine_; }
    TOrtanisArchive* ArchiveComponent() const { return archive_; }
    clsQuilCall& QuilCall() { return quilCall_; }
    // The settings key, as the registry helpers take it.
    clsString SettingsKey() const;

    // The settings the bridge's library reads: "CAFile" (certificates to trust, empty for the
    // system's) and "CallKey" (the request key, decimal).
    clsQuilCallOptions CallOptions() const;

private:
    void ParseCommandLine(int argumentCount, const char* const* arguments);

    TOrtanisArchive* archive_ = nullptr;
    TFailedSaveQuestion failedSaveQuestion_;
    clsQuilCall quilCall_;
    clsString productName_;
    clsString productCode_;
    clsString siteAddress_;
    clsStrings commandLine_;

    static clsVCLApplication* current_;
};
