#include "OrtanisServer.h"

#include "OrtanisCommands.h"
#include "clsOrtanisServer.h"
#include "clsWorkBudget.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string_view>

using qsockets::clsTcpPacket;
using quilbase::clsString;
namespace fs = std::filesystem;
namespace oc = ortaniscommands;

namespace {

constexpr int CodeNamed(std::string_view name) { return oc::CodeOf(oc::PositionOf(name)); }

constexpr int kLoginCode = CodeNamed("Login");
constexpr int kLinkOdbcCode = CodeNamed("LinkODBC");
constexpr int kCreateTablesCode = CodeNamed("CreateTables");
constexpr int kRemoveUserCode = CodeNamed("RemoveUser");
constexpr int kRemovePeerUserCode = CodeNamed("RemovePeerUser");
constexpr int kSetBlobCode = CodeNamed("SetBlob");
constexpr int kSqlQueryCode = CodeNamed("SqlQuery");
constexpr int kSqlCloseCode = CodeNamed("SqlClose");
constexpr int kFillSheetCode = CodeNamed("FillSheet");
constexpr int kInsertSheetCode = CodeNamed("InsertSheetElements");
constexpr int kRemoveSheetCode = CodeNamed("RemoveSheetElements");
constexpr int kMergeSheetCode = CodeNamed("MergeSheetFromCSV");
constexpr int kHideShowSheetCode = CodeNamed("HideShowSheetElements");
constexpr int kSheetDimsCode = CodeNamed("SetSheetColRowDims");
constexpr int kDefaultSheetDimCode = CodeNamed("DefaultSheetColRowDim");
constexpr int kAddFolderCode = CodeNamed("AddFolder");
constexpr int kSaveCode = CodeNamed("Save");
static_assert(kLoginCode == 25);

// The operations whose first argument is a statement, and those of them whose third says
// whether the value found is written over.
constexpr int kStatementCodes[] = {CodeNamed("SqlQuery"),  CodeNamed("SqlExecute"), CodeNamed("SqlExecuteCount"),
                                   CodeNamed("QueryInt"),  CodeNamed("QueryDouble"), CodeNamed("QueryStr")};
bool TakesStatement(int code) { return std::ranges::find(kStatementCodes, code) != std::end(kStatementCodes); }
bool WritesFound(int code)
{
    return code == CodeNamed("QueryInt") || code == CodeNamed("QueryDouble") || code == CodeNamed("QueryStr");
}

// The file names a peer sends: code and argument index.
struct FileArgument {
    int code;
    int index;
};
constexpr FileArgument kFileArguments[] = {
    {CodeNamed("ExportArchive"), 0},
    {CodeNamed("SqlMergeFromTxt"), 1},
    {CodeNamed("SqlSaveToTxt"), 1},
};

// Items of CreateTables come seven to a table; the seventh names an ODBC link ("+" only asks
// for an auto-increment counter).
constexpr int kCreateTablesStride = 7;
constexpr size_t kMaxTrackedAddresses = 4096;

std::string Key(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// The peer's address without its port.
std::string AddressOf(const clsString& peer)
{
    const std::string text = Key(peer);
    return text.substr(0, text.rfind(':'));
}

// A text from a peer as the log shows it: cut to kMaxLoggedText characters, with control
// characters and backslashes escaped, so that it stays on its line and never poses as another.
clsString Loggable(const clsString& text)
{
    const int length = std::min(text.Length(), TOrtanisServer::kMaxLoggedText);
    std::string out;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.Length() > length) out += "...";
    return clsString(out.c_str());
}

// A packet handed over by the socket layer already stands past its header.
void PastHeader(clsTcpPacket& packet)
{
    if (packet.ReadPosition() != 0) return;
    packet.UnPack_int();
    quilbase::clsDateTime stamp;
    packet.UnPack_datetime(stamp);
}

// SQL words and table names are ASCII: no locale takes part.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(const clsString& text)
{
    std::string upper = Key(text);
    for (char& c : upper) c = AsciiUpper(c);
    return upper;
}

bool NamesOdbcTable(const clsString& text) { return Upper(text).find("ZSYSODBC") != std::string::npos; }

bool IsSelect(const clsString& sql)
{
    const std::string text = Upper(sql);
    const size_t start = text.find_first_not_of(" \t\r\n");
    return start != std::string::npos && text.compare(start, 6, "SELECT") == 0 && text.size() > start + 6 &&
           std::isspace(static_cast<unsigned char>(text[start + 6]));
}

// The operations on a cursor that change no row of its table.
bool ReadsOnly(int code)
{
    const std::string_view name = oc::kNames[static_cast<size_t>(oc::PositionOfCode(code))];
    if (name.starts_with("SqlGet") || name.starts_with("SqlFindRowBy")) return true;
    for (std::string_view reader : {"SqlBof", "SqlEof", "SqlFirst", "SqlLast", "SqlNext", "SqlPrevious", "SqlClose",
                                    "SqlReload", "SqlSetCurrentRow", "SqlIsArray"})
        if (name == reader) return true;
    return false;
}

bool TakesCursor(int code) { return oc::kNames[static_cast<size_t>(oc::PositionOfCode(code))].starts_with("Sql"); }

// The requests that leave the archive as it is (a statement's own are judged once it is read),
// the sessions' and a save: what a peer may still ask while the archive cannot be saved.
bool ChangesNothing(int code)
{
    if (code == oc::kFirstCode || code == kLoginCode || code == kSaveCode || code == CodeNamed("RemoveUser") ||
        code == CodeNamed("RemovePeerUser") || TakesStatement(code))
        return true;
    if (code == oc::kExtensionCode) return false;
    const std::string_view name = oc::kNames[static_cast<size_t>(oc::PositionOfCode(code))];
    if (ReadsOnly(code) || name.starts_with("Get") || name.starts_with("List")) return true;
    for (std::string_view reader : {"FoldersContains", "IsCorrupted", "SearchTablesByValues", "SqlSaveToList",
                                    "SqlSaveToTxt", "ExportArchive"})
        if (name == reader) return true;
    return false;
}

// Finds, without reading any item, a list in a request's values that counts more items than
// bytes follow it (each item takes one at least). A value it cannot walk ends the walk and is
// left to the evaluation to answer.
class CountWalk {
public:
    explicit CountWalk(const clsTcpPacket& packet)
        : bytes_(reinterpret_cast<const unsigned char*>(packet.Buffer())), end_(packet.Length()),
          at_(packet.ReadPosition())
    {
    }

    bool PastBytes()
    {
        while (at_ < end_ && Value(bytes_[at_])) {
        }
        return past_;
    }

private:
    bool Var(int maxBytes, uint64_t& value)
    {
        value = 0;
        for (int count = 0; count < maxBytes && at_ < end_; ++count) {
            const unsigned char b = bytes_[at_++];
            value |= static_cast<uint64_t>(b & 0x7F) << (7 * count);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // An int value, tag and all.
    bool Int(uint64_t& value) { return at_ < end_ && bytes_[at_++] == clsTcpPacket::tagInt && Var(5, value); }
    bool Skip(uint64_t bytes)
    {
        if (bytes > static_cast<uint64_t>(end_ - at_)) return false;
        at_ += static_cast<int>(bytes);
        return true;
    }
    bool Bool()
    {
        if (at_ >= end_ || (bytes_[at_] != clsTcpPacket::tagTrue && bytes_[at_] != clsTcpPacket::tagFalse)) return false;
        ++at_;
        return true;
    }
    bool Values(int tag, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Value(tag)) return false;
        return true;
    }
    // A count, then its items, each the values of the kinds given.
    bool List(std::initializer_list<int> item)
    {
        uint64_t value = 0;
        if (!Int(value)) return false;
        const int count = static_cast<int>(static_cast<uint32_t>(value));
        if (count > end_ - at_) {
            past_ = true;
            return false;
        }
        for (int i = 0; i < count; ++i)
            for (const int tag : item)
                if (!Value(tag)) return false;
        return true;
    }
    bool Value(int tag)
    {
        if (at_ >= end_ || bytes_[at_] != tag) return false;
        ++at_;
        uint64_t value = 0;
        switch (tag) {
        case clsTcpPacket::tagChar: return Skip(1);
        case clsTcpPacket::tagInt:
        case clsTcpPacket::tagUnsigned: return Var(5, value);
        case clsTcpPacket::tagInt64: return Var(10, value);
        case clsTcpPacket::tagString: return Int(value) && Skip(static_cast<uint32_t>(value));
        case clsTcpPacket::tagFalse:
        case clsTcpPacket::tagTrue: return true;
        case clsTcpPacket::tagDouble:
        case clsTcpPacket::tagDateTime: return Value(clsTcpPacket::tagString);
        case clsTcpPacket::tagCompare: return Value(clsTcpPacket::tagInt);
        case clsTcpPacket::tagCurrency: return Value(clsTcpPacket::tagInt64) && Value(clsTcpPacket::tagInt);
        case clsTcpPacket::tagMaster: return Value(clsTcpPacket::tagInt) && Values(clsTcpPacket::tagString, 2);
        case clsTcpPacket::tagStrings: return List({clsTcpPacket::tagString, clsTcpPacket::tagString});
        case clsTcpPacket::tagCStrings: return List({clsTcpPacket::tagString});
        case clsTcpPacket::tagIntegers: return List({clsTcpPacket::tagString, clsTcpPacket::tagInt});
        case clsTcpPacket::tagCInts: return List({clsTcpPacket::tagInt});
        case clsTcpPacket::tagStringsList: return List({clsTcpPacket::tagStrings});
        case clsTcpPacket::tagTableInfo:
            // As the packet reads a table description: its widths are a count and ints.
            return Values(clsTcpPacket::tagInt, 5) && Values(clsTcpPacket::tagString, 7) &&
                   Value(clsTcpPacket::tagInt) && List({clsTcpPacket::tagInt}) && Bool() &&
                   Value(clsTcpPacket::tagString) && Bool() && Values(clsTcpPacket::tagString, 3);
        default: return false;
        }
    }

    const unsigned char* bytes_;
    int end_;
    int at_;
    bool past_ = false;
};

// A thread-local flag, so that nested connects on the thread that drives the components are
// stopped without one thread's connect silently blocking another's.
thread_local bool setConnectedRunning = false;

} // namespace

// What a peer may reach: files only inside the data folder, no ODBC unless allowed.
class TOrtanisServer::PeerRules : public oc::RequestRules {
public:
    PeerRules(TOrtanisServer& server, bool readsOnly) : server_(server), readsOnly_(readsOnly) {}

    void Check(int code, int index, int& value) override
    {
        if (index < kSheetValues) sheetValues_[index] = value;
        if ((code == kInsertSheetCode || code == kRemoveSheetCode) && index == 4) CheckSheetShift(code);
        if (code == kFillSheetCode && index == 2 && Engine() &&
            !Engine()->SheetFillFits(sheetValues_[0], sheetValues_[1], sheetValues_[2]))
            Refuse();
        if (code == kHideShowSheetCode && index == 4 && Engine() &&
            !Engine()->SheetHideShowFits(sheetValues_[0], sheetValues_[1], sheetValues_[2], sheetValues_[3], value))
            Refuse();
        // Sizes: the row height and column width of an insertion, the size of every element.
        const bool sizes = (code == kInsertSheetCode && index >= 5) || (code == kDefaultSheetDimCode && index == 2);
        if (sizes && !ortanis::clsArchivio::SheetSizeFits(value)) Refuse();
        if (code == kAddFolderCode && index == 1 && Engine() && !Engine()->FolderCodeFits(value)) Refuse();
        // A cursor on the ODBC definitions is only read.
        if (index != 0 || !server_.odbcCursors_.contains(value) || !TakesCursor(code)) return;
        if (!ReadsOnly(code)) Refuse();
        if (code == kSqlCloseCode) server_.odbcCursors_.erase(value);
    }
    void Check(int code, int index, bool& value) override
    {
        if (readsOnly_ && index == 2 && value && WritesFound(code)) Refuse();
    }
    void Check(int code, int index, clsString& value) override
    {
        // No save could write a text that long; a blob's bytes go to a file of their own.
        if (value.Length() > quilbase::kMaxStringLength && !(code == kSetBlobCode && index == 1)) Refuse();
        if (readsOnly_ && index == 0 && TakesStatement(code) && !IsSelect(value)) Refuse();
        if (!server_.allowOdbc_ && NamesOdbcTable(value)) {
            if (code != kSqlQueryCode || index != 0 || !IsSelect(value)) Refuse();
            opensOdbcCursor = true;
        }
        for (const FileArgument& file : kFileArguments) {
            if (file.code != code || file.index != index) continue;
            value = server_.InDataFolder(value);
            if (value.IsEmpty()) Refuse();
        }
        // A blob's file name is stored, not opened, but it must not point anywhere either.
        if (code == kSetBlobCode && index == 2 && !value.IsEmpty() && server_.InDataFolder(value).IsEmpty()) Refuse();
    }
    void Check(int code, int /*index*/, quilbase::clsStrings& value) override
    {
        RefuseLongTexts(value);
        if (code != kCreateTablesCode || server_.allowOdbc_) return;
        for (int i = kCreateTablesStride - 1; i < value.Count(); i += kCreateTablesStride) {
            const clsString link = value.ValueAt(i);
            if (!link.IsEmpty() && link.Compare("+", quilbase::scExact) == 0) Refuse();
        }
    }
    void Check(int /*code*/, int /*index*/, ortanis::clsTableInfo& value) override
    {
        if (!server_.allowOdbc_ && !value.OdbcLink.IsEmpty()) Refuse();
    }
    void Check(int code, int /*index*/, quilbase::clsCInts& value) override
    {
        if (code == kSheetDimsCode && !ortanis::clsArchivio::SheetSizesFit(value)) Refuse();
    }
    void Check(int code, int index, quilbase::clsCStrings& value) override
    {
        RefuseLongTexts(value);
        if (code == kMergeSheetCode && index == 3 &&
            !ortanis::clsArchivio::SheetMergeFits(sheetValues_[1], sheetValues_[2], value.Count()))
            Refuse();
    }

    bool opensOdbcCursor = false;

private:
    [[noreturn]] static void Refuse() { throw oc::RequestError{oc::reRefused}; }
    // No save could write a text that long, whichever item of a list holds it.
    static void RefuseLong(const clsString* text)
    {
        if (text && text->Length() > quilbase::kMaxStringLength) Refuse();
    }
    static void RefuseLongTexts(const quilbase::clsStrings& list)
    {
        for (int i = 0; i < list.Count(); ++i) RefuseLong(list.GetValue(i));
    }
    static void RefuseLongTexts(const quilbase::clsCStrings& list)
    {
        for (int i = 0; i < list.Count(); ++i) RefuseLong(list.Get(i));
    }

    ortanis::clsArchivio* Engine() const { return server_.archive_ ? server_.archive_->Engine() : nullptr; }
    // Insertion and removal, judged whole once their column count is read: a sheet request that
    // would grow the sheet past its limit holds the archive's lock for as long as it runs.
    void CheckSheetShift(int code)
    {
        const int rowCount = sheetValues_[2], columnCount = sheetValues_[4];
        if (rowCount < 0 || columnCount < 0) Refuse();
        const int sign = code == kRemoveSheetCode ? -1 : 1;
        if (Engine() && !Engine()->SheetShiftFits(sheetValues_[0], sheetValues_[1], sign * rowCount, sheetValues_[3],
                                                  sign * columnCount))
            Refuse();
    }

    TOrtanisServer& server_;
    // The archive cannot be saved: statements may only select.
    bool readsOnly_;
    // The leading int values of a request, by their index.
    static constexpr int kSheetValues = 5;
    int sheetValues_[kSheetValues] = {};
};

TOrtanisServer::TOrtanisServer(TComponent* owner) : TQuilTcpServer(owner) {}

TOrtanisServer::~TOrtanisServer()
{
    Destroying();
    // The base destructors can only reach their own SetConnected; and no connection thread may
    // still call into this object once its destruction goes on.
    TOrtanisServer::SetConnected(false);
    CloseSocketServer();
    SetOrtanisArchive(nullptr);
}

void TOrtanisServer::SetOrtanisArchive(TOrtanisArchive* archive)
{
    if (archive == archive_) return;
    if (archive_) archive_->RemoveFreeNotification(this);
    archive_ = archive;
    // Told when the archive goes, so the reference never dangles.
    if (archive_) archive_->FreeNotification(this);
}

void TOrtanisServer::Notification(TComponent* component, TOperation operation)
{
    TQuilTcpServer::Notification(component, operation);
    if (operation == opRemove && component == archive_) {
        Lock();
        archive_ = nullptr;
        UnLock();
    }
}

bool TOrtanisServer::CreateSocketServer()
{
    try {
        auto* server = new clsOrtanisServer(this);
        server->SetPreLoginMs(static_cast<int>(std::clamp<int64_t>(int64_t{preLoginSeconds_} * 1000, 0, INT32_MAX)));
        server->SetConnectionsPerAddress(connectionsPerAddress_ > 0 ? connectionsPerAddress_ : 0);
        SetSocketServer(server);
        return true;
    } catch (...) {
        CloseSocketServer();
        return false;
    }
}

void TOrtanisServer::SetConnected(bool value)
{
    if (setConnectedRunning) return;
    setConnectedRunning = true;
    try {
        if (value) {
            CreateSocketServer();
        } else {
            Disconnect("*");
            running_ = false;
        }
        TQuilTcpBase::SetConnected(value);
        if (value && serverThread_) serverThread_->Resume();
        if (value && Connected()) Log(AnsiString("listening\t") + ToAnsiString(Socket()->AddressText()));
    } catch (...) {
        // the outcome is in Connected
    }
    running_ = value;
    setConnectedRunning = false;
}

bool TOrtanisServer::Disconnect(const clsString& peer)
{
    Lock();
    try {
        if (archive_) archive_->RemovePeerUser(peer);
    } catch (...) {
    }
    UnLock();
    return TQuilTcpServer::Disconnect(peer);
}

int TOrtanisServer::VirtualFunction(quilbase::clsIntegers& /*ints*/, quilbase::clsStrings& /*strings*/)
{
    return 0;
}

clsString TOrtanisServer::DataFolder() const
{
    if (!dataFolder_.IsEmpty()) return dataFolder_;
    if (!archive_ || archive_->GetArchive().IsEmpty()) return {};
    std::error_code error;
    const fs::path file = fs::absolute(archive_->GetArchive().c_str(), error);
    return error ? clsString() : clsString(file.parent_path().string().c_str());
}

std::vector<clsString> TOrtanisServer::OwnFiles() const
{
    std::vector<clsString> files{ToClsString(GetLogFile()), ToClsString(BinaryLogFile())};
    if (archive_) files.push_back(archive_->GetArchive());
    return files;
}

clsString TOrtanisServer::InDataFolder(const clsString& name) const
{
    const clsString folder = DataFolder();
    if (folder.IsEmpty() || name.IsEmpty()) return {};
    std::string path = Key(name);
    for (char& c : path) c = c == '\\' ? '/' : c;
    // Absolute, a drive, or a step up: outside the folder.
    if (path.front() == '/' || path.find(':') != std::string::npos || path.find('\0') != std::string::npos) return {};
    for (size_t from = 0; from <= path.size();) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        if (path.compare(from, slash - from, "..") == 0 && slash - from == 2) return {};
        from = slash + 1;
    }
    // The text alone says nothing of where a link in the folder leads: the path is resolved first.
    std::error_code error;
    const fs::path base = fs::canonical(folder.c_str(), error);
    if (error) return {};
    const fs::path resolved = fs::weakly_canonical(base / path, error);
    if (error) return {};
    const auto [inBase, inResolved] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (inBase != base.end() || inResolved == resolved.end()) return {};
    // Every link that leads somewhere was resolved: one still there leads nowhere yet, and
    // writing through it would create its target, wherever that is.
    fs::path step = base;
    for (auto part = inResolved; part != resolved.end(); ++part) {
        step /= *part;
        if (fs::is_symlink(fs::symlink_status(step, error))) return {};
    }
    for (const clsString& own : OwnFiles()) {
        if (own.IsEmpty()) continue;
        const fs::path file = fs::weakly_canonical(fs::absolute(own.c_str(), error), error);
        if (error || file.parent_path() != resolved.parent_path()) continue;
        const std::string named = resolved.filename().string();
        const std::string ownName = file.filename().string();
        if (named == ownName || named.starts_with(ownName + ".") || named.starts_with(file.stem().string() + ".~"))
            return {};
    }
    return clsString(resolved.string().c_str());
}

bool TOrtanisServer::EvaluatePacket(clsTcpPacket* packet)
{
    if (!running_ || !packet) return false;
    CountRead(packet->Length());
    int error = oc::reNone;
    try {
        PastHeader(*packet);
        int code = 0;
        oc::Guarded(oc::reMalformed, [&] { packet->UnPack_int(code); });
        error = Dispatch(code, *packet);
    } catch (const oc::RequestError& failure) {
        CountError();
        error = failure.code;
    } catch (quilbase::clsThrowString* thrown) {
        delete thrown;
        CountError();
        error = oc::reMalformed;
    } catch (...) {
        CountError();
        error = oc::reMalformed;
    }
    if (error != oc::reNone) {
        packet->Reset();
        packet->Pack_int(error);
    }
    CountWrite(packet->Length());
    return true;
}

int TOrtanisServer::Dispatch(int code, clsTcpPacket& packet)
{
    // Codes without an operation and the local-only ones are no fault of the connection.
    if (static_cast<unsigned>(code) > static_cast<unsigned>(oc::kLastCode) || code < oc::kExtensionCode ||
        oc::IsLocalOnly(code))
        return oc::reMalformed;
    if (code != kLoginCode && !packet.LoggedIn()) {
        CountError();
        return oc::reNotLoggedIn;
    }
    if (CountWalk(packet).PastBytes()) throw oc::RequestError{oc::reRefused};
    if (saveFailed_ && !ChangesNothing(code)) throw oc::RequestError{oc::reRefused};
    if (code == oc::kExtensionCode) {
        quilbase::clsIntegers ints;
        quilbase::clsStrings strings;
        oc::Guarded(oc::reMalformed, [&] {
            packet.UnPack_integers(ints);
            packet.UnPack_strings(strings);
        });
        packet.Reset();
        const int result = VirtualFunction(ints, strings);
        packet.Pack_int(0);
        packet.Pack_int(result);
        packet.Pack_integers(ints);
        packet.Pack_strings(strings);
        return oc::reNone;
    }
    if (!archive_) throw oc::RequestError{oc::reFailed};
    if (code == kLoginCode) return EvaluateLogin(packet);
    if (code == kRemoveUserCode || code == kRemovePeerUserCode) return EvaluateRemoval(code, packet);
    if (code == kLinkOdbcCode && !allowOdbc_) throw oc::RequestError{oc::reRefused};
    archive_->SetUserId(packet.UserId());
    if (code == kSaveCode) return EvaluateSave(packet);
    PeerRules rules(*this, saveFailed_);
    const quilbase::clsWorkBudget budget(std::chrono::seconds(requestSeconds_.load()));
    if (!oc::EvaluateRequest(*archive_, code, packet, &rules)) return oc::reMalformed;
    // The handle a query's reply holds.
    const auto replyHandle = [&] {
        packet.Rewind();
        packet.UnPack_int();
        return packet.UnPack_int();
    };
    // What the computation left is as a shorter one leaves it; its answer is not given.
    if (budget.Stopped()) {
        // The peer never learns of a cursor the query opened, and would never close it.
        if (const int handle = code == kSqlQueryCode ? replyHandle() : -1; handle >= 0) archive_->SqlClose(handle);
        const std::string_view name = oc::kNames[static_cast<size_t>(oc::PositionOfCode(code))];
        Log(ToAnsiString(clsString("request stopped (RequestSeconds)\t") + packet.Peer() + "\t" +
                         clsString().Assign(static_cast<int>(name.size()), name.data())));
        throw oc::RequestError{oc::reRefused};
    }
    if (rules.opensOdbcCursor) {
        if (const int handle = replyHandle(); handle >= 0) odbcCursors_.insert(handle);
    }
    return oc::reNone;
}

bool TOrtanisServer::ServePacket(clsTcpPacket* packet)
{
    if (!packet) return false;
    const std::optional<LoginVerdict> login = CheckLoginRequest(*packet);
    Lock();
    checkedLogin_ = login ? &*login : nullptr;
    bool reply = false;
    try {
        reply = EvaluatePacket(packet);
    } catch (...) {
        reply = false;
    }
    checkedLogin_ = nullptr;
    UnLock();
    return reply;
}

std::optional<TOrtanisServer::LoginVerdict> TOrtanisServer::CheckLoginRequest(clsTcpPacket& packet)
{
    if (!running_) return std::nullopt;
    int code = 0;
    clsString peer, user, password;
    try {
        PastHeader(packet);
        packet.UnPack_int(code);
        if (code == kLoginCode) {
            packet.UnPack_string(peer);
            packet.UnPack_string(user);
            packet.UnPack_string(password);
        }
    } catch (quilbase::clsThrowString* thrown) {
        delete thrown;
        code = 0;
    } catch (...) {
        code = 0;
    }
    // Evaluation reads the request again, from where the socket layer left it.
    packet.Rewind();
    if (code != kLoginCode) return std::nullopt;
    const LoginVerdict verdict = CheckLogin(packet.Peer(), user, password);
    password.SecureClear();
    return verdict;
}

TOrtanisServer::LoginVerdict TOrtanisServer::CheckLogin(const clsString& peer, const clsString& user,
                                                        const clsString& password)
{
    if (user.Length() > kMaxUserName) return LoginVerdict::NameTooLong;
    const auto waiting = [&] {
        std::lock_guard<std::mutex> guard(failedLoginsMutex_);
        const auto found = failedLogins_.find(AddressOf(peer));
        return found != failedLogins_.end() && found->second.until > std::chrono::steady_clock::now();
    };
    if (waiting()) return LoginVerdict::Waiting;
    hashing_.acquire();
    struct Release {
        std::counting_semaphore<kConcurrentHashes>& hashing;
        ~Release() { hashing.release(); }
    } release{hashing_};
    // Failures counted while this login waited for its turn may make it wait as well.
    if (waiting()) return LoginVerdict::Waiting;
    const bool accepted = credentials_ ? credentials_->Accepts(user, password)
                                       : clsCredentials(clsCredentials::DefaultPath()).Accepts(user, password);
    return accepted ? LoginVerdict::Accepted : LoginVerdict::Refused;
}

void TOrtanisServer::CountFailedLogin(const clsString& peer)
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> guard(failedLoginsMutex_);
    // Addresses that only ever failed once in a while must not pile up.
    if (failedLogins_.size() > kMaxTrackedAddresses) std::erase_if(failedLogins_, [&](const auto& entry) {
            return entry.second.until <= now;
        });
    FailedLogins& failed = failedLogins_[AddressOf(peer)];
    if (++failed.count >= kMaxFailedLogins) {
        failed.count = 0;
        failed.until = now + loginPause_;
    }
}

int TOrtanisServer::EvaluateLogin(clsTcpPacket& packet)
{
    clsString peer, user, password;
    oc::Guarded(oc::reMalformed, [&] {
        packet.UnPack_string(peer);
        packet.UnPack_string(user);
        packet.UnPack_string(password);
    });
    // The name the client gives is its own affair: the session goes by the connection's peer.
    peer = packet.Peer();
    const LoginVerdict verdict = checkedLogin_ ? *checkedLogin_ : CheckLogin(peer, user, password);
    password.SecureClear();
    const clsString named = peer + "\t" + Loggable(user);
    if (verdict == LoginVerdict::NameTooLong) {
        Log(ToAnsiString(clsString("login refused (name too long)\t") + named));
        CountFailedLogin(peer);
        throw oc::RequestError{oc::reRefused};
    }
    if (verdict == LoginVerdict::Waiting) {
        Log(ToAnsiString(clsString("login refused (waiting)\t") + named));
        throw oc::RequestError{oc::reRefused};
    }
    const int id =
        oc::Guarded(oc::reFailed, [&] { return archive_->LoginChecked(peer, verdict == LoginVerdict::Accepted); });
    if (id >= 0) {
        std::lock_guard<std::mutex> guard(failedLoginsMutex_);
        failedLogins_.erase(AddressOf(peer));
        packet.SetUserId(id);
        packet.SetLoggedIn(true);
    } else {
        Log(ToAnsiString(clsString("login refused\t") + named));
        CountFailedLogin(peer);
    }
    packet.Reset();
    packet.Pack_int(0);
    packet.Pack_int(id);
    return oc::reNone;
}

int TOrtanisServer::EvaluateSave(clsTcpPacket& packet)
{
    bool updateMode = false;
    oc::Guarded(oc::reMalformed, [&] { packet.UnPack_bool(updateMode); });
    const bool saved = oc::Guarded(oc::reFailed, [&] { return SaveForPeer(updateMode); });
    packet.Reset();
    packet.Pack_int(0);
    packet.Pack_bool(saved);
    return oc::reNone;
}

bool TOrtanisServer::SaveForPeer(bool updateMode)
{
    const bool saved = archive_->Save(updateMode);
    // A delta is never written over the archive's own file: only a whole save tells.
    if (!updateMode) SetSaveFailed(!saved);
    return saved;
}

void TOrtanisServer::SetSaveFailed(bool failed)
{
    if (saveFailed_.exchange(failed) == failed) return;
    Log(failed ? AnsiString("#error\tthe archive cannot be saved: peers' writes are refused until a save succeeds")
               : AnsiString("save\tthe archive was saved again: peers' writes are taken"));
}

int TOrtanisServer::EvaluateRemoval(int code, clsTcpPacket& packet)
{
    // A peer ends only its own session, whatever it names.
    if (code == kRemoveUserCode) {
        int user = -1;
        oc::Guarded(oc::reMalformed, [&] { packet.UnPack_int(user); });
        if (user != packet.UserId()) throw oc::RequestError{oc::reRefused};
    } else {
        clsString named;
        oc::Guarded(oc::reMalformed, [&] { packet.UnPack_string(named); });
    }
    const bool removed = oc::Guarded(oc::reFailed, [&] { return archive_->RemovePeerUser(packet.Peer()); });
    if (removed) packet.SetLoggedIn(false);
    packet.Reset();
    packet.Pack_int(0);
    packet.Pack_bool(removed);
    return oc::reNone;
}
