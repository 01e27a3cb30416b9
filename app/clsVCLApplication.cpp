/*
 * Gives a desktop program its common services: command line, message boxes, settings, the life of
 * its archive file and requests to its web site. Opening and creating an archive both go through
 * CloseArchive first, so changes in the current one are saved, or given up by the user's choice,
 * before another file takes its place. Web requests run from FetchUrl through SendRequest, which
 * builds the XML command and passes it to CallService; the call library is loaded there at first
 * need, with options read from the settings.
 */
#include "clsVCLApplication.h"

#include "Forms.h"
#include "OrtanisArchive.h"
#include "clsArchivio.h"
#include "Utilitiescomuni.h"
#include "clsFile.h"
#include "clsRandom.h"
#include "clsXML.h"

#include <QFile>
#include <QStringList>

#include <charconv>
#include <filesystem>
#include <system_error>

using quilbase::clsString;
using quilbase::clsStrings;
using quilbase::clsXML;

clsVCLApplication* clsVCLApplication::current_ = nullptr;

namespace {

// File names are the file system's bytes, not archive text.
AnsiString PathText(const clsString& path) { return QFile::decodeName(QByteArray(path.c_str(), path.Length())); }

} // namespace

clsVCLApplication::clsVCLApplication(const clsString& productName, const clsString& productCode,
                                     const clsString& siteAddress, int argumentCount, const char* const* arguments)
    : productName_(productName), productCode_(productCode), siteAddress_(siteAddress)
{
    // The first application made becomes the current one; a later one neither replaces it nor
    // clears it when destroyed.
    if (!current_) current_ = this;
    ParseCommandLine(argumentCount, arguments);
    // The settings are read when the library is made, so a changed setting counts at the next load.
    quilCall_.SetLoader([this](const clsString& name) {
        const clsQuilCallOptions options = CallOptions();
        // Load runs this before Execute scrambles a request, so the bridge and the new library
        // work with the same key.
        quilCall_.SetKey(options.Key);
        return LoadStandardQuilCall(name, options);
    });
}

clsVCLApplication::~clsVCLApplication()
{
    if (current_ == this) current_ = nullptr;
}

void clsVCLApplication::ParseCommandLine(int argumentCount, const char* const* arguments)
{
    for (int i = 1; i < argumentCount && arguments; ++i) {
        const clsString argument(arguments[i] ? arguments[i] : "");
        // Splits at the first '=', so "-path=a=b" is stored as "-path" with the value "a=b".
        const int equals = argument.IndexOf('=', 0);
        if (equals < 0) commandLine_.Put(argument, clsString(), false, false);
        else commandLine_.Put(argument.Left(equals), argument.Mid(equals + 1), false, false);
    }
}

bool clsVCLApplication::Ask(const clsString& text, bool warning, bool question)
{
    const int flags = (question ? MB_YESNO : MB_OK) | (warning ? MB_ICONWARNING : MB_ICONINFORMATION);
    const int answer = Application->MessageBox(ToAnsiString(text), ToAnsiString(productName_), flags);
    // A plain message answers false even after OK; true needs a question answered with Yes.
    return question && answer == IDYES;
}

void clsVCLApplication::ShowStatus(const clsString&) {}

bool clsVCLApplication::CheckSiteAddress()
{
    if (!siteAddress_.IsEmpty()) return true;
    // The settings file keeps the key's first part as its section and the rest before the name.
    const QStringList key = ToAnsiString(SettingsKey()).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // For a product named Demo the key is "Software\Quil\Demo": the section is "Software" and the
    // line shown begins with "Quil\Demo\SiteAddress=".
    const QString section = key.value(0);
    const QString line = key.mid(1).join(QLatin1Char('\\')) + QStringLiteral("\\SiteAddress=https://...");
    ShowInfoBox(QStringLiteral("L'indirizzo del sito non è impostato, per cui non posso scaricare né aprire nulla dal "
                               "sito.\r\rL'indirizzo è l'impostazione \"SiteAddress\", nel file\r\r") +
                TRegistry::FileOf(HKEY_CURRENT_USER) + QStringLiteral("\r\rsezione [") + section +
                QStringLiteral("], riga:\r") + line + QStringLiteral("\r\rVale dal prossimo avvio del programma."));
    return false;
}

void clsVCLApplication::OpenProductPage()
{
    if (!CheckSiteAddress()) return;
    // No reseller number is known to this program.
    constexpr int kReseller = 1;
    // Encoded so that a space or "&" in the product name cannot break up the query.
    ShellRun(siteAddress_ + "?application=" + productName_.UrlEncode() + "&k=" + kReseller);
}

// Borrowed: the destructor does not delete it, and null is allowed, which the archive methods
// check for before use.
void clsVCLApplication::SetArchiveComponent(TOrtanisArchive* component) { archive_ = component; }

void clsVCLApplication::OpenArchive(const clsString& fileName)
{
    // Callers pass the component's own name, which SetArchive clears before it takes the new one.
    const clsString name = fileName;
    // A refused close leaves the old archive open and the new name unused.
    if (!CloseArchive()) return;
    if (!archive_) return;
    archive_->SetArchive(name);
    archive_->Reload(true);
    archive_->SetConnected(true);
    const ortanis::clsArchivio* engine = archive_->Engine();
    if (!archive_->GetConnected() || !engine || !engine->IsCorrupted()) return;
    int tables = 0;
    int64_t rows = 0;
    engine->CountContent(tables, rows);
    ShowWarningBox(DamagedArchiveText(archive_->GetArchive(), tables, rows, engine->GetDamagedCopy(),
                                      engine->GetDamagedCopyError()));
}

AnsiString clsVCLApplication::DamagedArchiveText(const clsString& path, int tables, int64_t rows,
                                                 const clsString& copy, int copyError)
{
    // The paths are joined on, not passed through arg, so a "%1" inside a file name stays as it
    // is.
    const AnsiString held = QStringLiteral("L'archivio\n") + PathText(path) +
                            QStringLiteral("\n\nera danneggiato: ora contiene ") +
                            (tables == 1 ? QStringLiteral("1 tabella") : QStringLiteral("%1 tabelle").arg(tables)) +
                            QStringLiteral(" e ") +
                            (rows == 1 ? QStringLiteral("1 riga") : QStringLiteral("%1 righe").arg(rows)) +
                            QStringLiteral(", quanto è stato possibile leggere.");
    // Zero means the damaged file was kept as a copy, whose path is shown; otherwise the text
    // gives the cause and asks for a save under another name.
    if (copyError == 0)
        return held + QStringLiteral("\n\nIl file com'era è conservato in:\n") + PathText(copy);
    return held + QStringLiteral("\n\nNon è stato possibile conservare una copia del file com'era: ") +
           WriteFailureCause(copyError) +
           QStringLiteral("\n\nPer non perderlo, il programma non salva sopra quel file: salvare l'archivio con "
                          "\"Salva archivio...\" sotto un altro nome.");
}

AnsiString clsVCLApplication::FailedSaveText(const clsString& path, int error)
{
    return QStringLiteral("Non è stato possibile salvare l'archivio:\n") + PathText(path) + QStringLiteral("\n\n") +
           WriteFailureCause(error) + QStringLiteral("\n\nL'archivio resta aperto con tutte le modifiche.");
}

void clsVCLApplication::ShowFailedSave(const clsString& path, int error) { ShowWarningBox(FailedSaveText(path, error)); }

// True also when no archive is connected, since there is nothing to save. When false comes back,
// the user has already been told.
bool clsVCLApplication::SaveArchive()
{
    if (!archive_ || !archive_->GetConnected()) return true;
    if (archive_->Save(false)) return true;
    ShowFailedSave(archive_->GetArchive(), archive_->GetSaveError());
    return false;
}

// True means no archive is connected any more, and OpenArchive and NewArchive go on only then;
// false means the old one stays open with its changes.
bool clsVCLApplication::CloseArchive()
{
    if (!archive_ || !archive_->GetConnected()) return true;
    // An archive as its file holds it is not written again: a folder that cannot be written then
    // costs nothing.
    if (!archive_->HasUnsavedChanges()) {
        archive_->SetConnected(false);
        return true;
    }
    // Changes are never dropped unless the user says so.
    while (!archive_->Save(false)) {
        const clsString path = archive_->GetArchive();
        const int error = archive_->GetSaveError();
        // With no question set there is nobody to decide, so the archive stays open.
        if (!failedSaveQuestion_) {
            ShowFailedSave(path, error);
            return false;
        }
        clsString other;
        const TFailedSaveChoice choice = failedSaveQuestion_(path, error, other);
        if (choice == fsDiscard) break;
        if (choice == fsKeepOpen) return false;
        // Any other answer, an empty name or a failed save elsewhere falls through to the loop
        // condition, which tries the original file again.
        if (choice == fsSaveElsewhere && !other.IsEmpty()) {
            // Takes the other name only once it is written.
            if (archive_->SaveAs(other, false, false)) break;
            ShowFailedSave(other, archive_->GetSaveError());
        }
    }
    archive_->SetConnected(false);
    return true;
}

void clsVCLApplication::DefineTables() {}

void clsVCLApplication::CleanArchive() {}

int clsVCLApplication::UpgradeArchive() { return 0; }

void clsVCLApplication::DeleteOrphans(const clsString& table, const clsString& keyField, const clsString& parentTable,
                                      const clsString& parentKeyField, const clsString& extraCondition)
{
    if (!archive_) return;
    clsString statement = "delete from " + table + " where " + keyField + "=";
    // Picks rows whose joined parent key reads 0. Both tables must name that key the same, as one
    // field name serves both sides of the join.
    clsString query = "select * from " + table + " left join " + parentTable + " on " + table + "." + parentKeyField +
                      "=" + parentTable + "." + parentKeyField + " where " + parentTable + "." + parentKeyField + "=0";
    if (!extraCondition.IsEmpty()) query += " and " + extraCondition;
    const int cursor = archive_->SqlQuery(query, clsString());
    const clsString keyColumn = table + "." + keyField;
    int found = 0;
    while (!archive_->SqlEof(cursor)) {
        // Keys are strung together with semicolons: 5 and 7 give "where id=5;7" for a key field
        // id.
        if (found++ > 0) statement += ";";
        statement = statement + archive_->SqlGetIntFieldByName(cursor, keyColumn, -1);
        archive_->SqlNext(cursor);
    }
    archive_->SqlClose(cursor);
    // With no row found the condition would end at "=", so nothing is run. The cursor is closed
    // before the rows are deleted.
    if (found > 0) archive_->SqlExecute(statement);
}

// A bare "-hide" has an empty value and does not count; it takes "-hide=true", in any letter case.
bool clsVCLApplication::IsHidden() { return commandLine_.Value("-hide").CompareNoCase("true") == 0; }

// ---- settings, default archive ----

clsString clsVCLApplication::SettingsKey() const { return "Software\\Quil\\" + productName_; }

clsString clsVCLApplication::ReadSetting(const clsString& name, const clsString& defaultValue) const
{
    return ReadRegistryString(SettingsKey(), name, defaultValue, HKEY_CURRENT_USER);
}

bool clsVCLApplication::WriteSetting(const clsString& name, const clsString& value)
{
    try {
        return WriteRegistryString(SettingsKey(), name, value, HKEY_CURRENT_USER);
    } catch (...) {
        return false;
    }
}

int clsVCLApplication::SaveBackups() const
{
    constexpr int kDefault = 10;
    const clsString text = ReadSetting("SaveBackups", clsString());
    int kept = 0;
    const char* begin = text.c_str();
    const auto [end, error] = std::from_chars(begin, begin + text.Length(), kept);
    // The whole text must be a number of 0 or more: "12" gives 12 and "0" gives 0, while "12x",
    // "-1" or one too large for an int gives 10.
    if (text.IsEmpty() || error != std::errc() || end != begin + text.Length() || kept < 0) return kDefault;
    return kept;
}

clsString clsVCLApplication::DefaultArchivePath() const
{
    return GetEnvironmentVariable("APPDATA") + "/QUIL/" + productName_ + "/" + productName_ + ".dat";
}

bool clsVCLApplication::PrepareDefaultArchive()
{
    if (!archive_) return false;
    // A file under 1000 bytes is not taken for a usable archive, and the default takes its place.
    // A larger one is kept as set.
    if (quilbase::clsFile::Size(archive_->GetArchive()) < 1000) {
        const clsString path = DefaultArchivePath();
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path.c_str()).parent_path(), ignored);
        // A default file that already exists is not overwritten by the model, so the data in it
        // survives.
        if (!quilbase::clsFile::Exists(path))
            CopyFileVerified(ProgramFolder() + "Modelli/" + productName_ + ".dat", path, false, false, false);
        // Never downloaded: a missing default is made here with the program's tables.
        if (!quilbase::clsFile::Exists(path)) NewArchive(path);
        archive_->SetArchive(path);
    }
    return quilbase::clsFile::Exists(archive_->GetArchive());
}

bool clsVCLApplication::NewArchive(const clsString& fileName)
{
    if (!archive_) return false;
    if (!CloseArchive()) return false;
    bool made = archive_->New(fileName, ProgramFolder());
    if (made) {
        // Runs between New and Save, so tables it defines are in the file from the first save.
        DefineTables();
        made = archive_->Save(false);
    }
    if (!made)
        ShowWarningBox(QStringLiteral("Non è stato possibile creare l'archivio:\n") + PathText(fileName) +
                       QStringLiteral("\n\n") + WriteFailureCause(archive_->GetSaveError()));
    // Set even when the creation failed, after the error was read for the message.
    archive_->SetArchive(fileName);
    return made;
}

// ---- the external call library ----

clsQuilCallOptions clsVCLApplication::CallOptions() const
{
    clsQuilCallOptions options;
    options.CaFile = ReadSetting("CAFile", clsString());
    const clsString key = ReadSetting("CallKey", clsString());
    uint64_t value = 0;
    const char* begin = key.c_str();
    const auto [end, error] = std::from_chars(begin, begin + key.Length(), value);
    // A value that is not wholly a decimal number leaves the default key: "0x10" stops at the "x"
    // and is refused, as is a number too large for 64 bits.
    if (!key.IsEmpty() && error == std::errc() && end == begin + key.Length()) options.Key = value;
    return options;
}

// Returns 0 for success and 1 for failure, exceptions included; SendRequest turns this into true
// for success.
int clsVCLApplication::CallService(const clsXML& document, clsString& reply)
{
    try {
        if (!quilCall_.Load("QuilCall.dll")) {
            ShowInfoBox("Non trovo QuilCall.DLL - contattare l'assistenza.");
            return 1;
        }
        return quilCall_.Execute(document, reply) ? 1 : 0;
    } catch (...) {
        return 1;
    }
}

bool clsVCLApplication::BuildCommandXml(clsXML& document, const clsString& address, const clsStrings& fields,
                                        int commandType)
{
    if (address.IsEmpty()) return false;
    // The nesting is quil, commands, command; the command holds url and fields, with one field
    // element for each entry and its key as the name attribute.
    clsXML* command = document.AddElement("quil")->AddElement("commands")->AddElement("command");
    // A type other than get or patch goes out as post.
    command->SetAttribute("type", commandType == kGet ? "get" : commandType == kPatch ? "patch" : "post");
    command->AddTextElement("url", address);
    clsXML* list = command->AddElement("fields");
    for (int i = 0; i < fields.Count(); ++i) {
        const clsString* key = fields.GetKey(i);
        list->AddTextElement("field", fields.ValueAt(i))->SetAttribute("name", key ? *key : clsString());
    }
    return true;
}

bool clsVCLApplication::SendRequest(const clsString& address, clsString& reply, const clsStrings& fields,
                                    int commandType)
{
    clsXML document(quilbase::xkDocument, nullptr, clsString());
    if (!BuildCommandXml(document, address, fields, commandType)) return false;
    return CallService(document, reply) == 0;
}

bool clsVCLApplication::FetchUrl(const clsString& address, const clsString& target, TProgressCallback, void*,
                                 const clsString&, const clsString&)
{
    clsStrings fields;
    // The query part is taken off the address and becomes fields: "?page=ping&rnd=5" gives two, so
    // the request goes out as a post. An address without a query is fetched with get.
    const clsString base = fields.ParseQuery(address);
    clsString reply;
    const bool sent = SendRequest(base, reply, fields, fields.Count() == 0 ? kGet : kPost);
    // An empty reply is a failed download: it must not replace a good file.
    if (sent && !reply.IsEmpty() && !target.IsEmpty()) WriteWholeFile(target, reply.c_str(), reply.Length(), false);
    return sent && !reply.IsEmpty();
}

void clsVCLApplication::AnnounceStart()
{
    // On unless the setting says "false"; a missing setting counts as "true".
    if (siteAddress_.IsEmpty() || ReadSetting("Announce", "true").CompareNoCase("false") == 0) return;
    // The empty target means the reply is not written to a file, and the result is not used.
    FetchUrl(siteAddress_ + "?page=ping&rnd=" + quilbase::SharedRandom.Next(1 << 30), clsString());
}
