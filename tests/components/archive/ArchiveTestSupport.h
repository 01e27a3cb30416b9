// Doubles shared by the archive component's tests: a log client that records every line, a
// notification receiver that records what reaches it, and an archive in a scratch folder.
#pragma once

#include "OrtanisArchive.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace archivetest {

using quilbase::clsString;

inline std::string S(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// Any operation's result as text, so that one table can hold the results of every kind.
inline std::string R(int value) { return std::to_string(value); }
inline std::string R(bool value) { return value ? "true" : "false"; }
// Numbers print as "%g" and "%.*f" would in the C locale, whatever the session's locale.
inline std::string R(double value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return end.ec == std::errc() ? std::string(text, end.ptr) : "?";
}
inline std::string R(uint64_t value) { return std::to_string(value); }
inline std::string R(char value) { return std::to_string(static_cast<unsigned char>(value)); }
inline std::string R(const clsString& value) { return "'" + S(value) + "'"; }
inline std::string R(const quilbase::clsCurrency& value)
{
    char text[400];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value.ToDouble(), std::chars_format::fixed, value.decimals);
    return end.ec == std::errc() ? std::string(text, end.ptr) : "?";
}
inline std::string R(const quilbase::clsDateTime& value) { return "date " + std::to_string(value.ToInt64()); }
// The result of an operation that gives none.
inline const std::string kNone = "none";

// One operation called on an archive component with a cursor handle, and its result as text.
struct Case {
    const char* operation;
    std::function<std::string(TOrtanisArchive&, int)> call;
    std::string expected;
};

class RecordingLog : public TOrtanisLogClient {
public:
    bool connected = true;
    std::vector<std::string> lines;

    bool Connected() const override { return connected; }
    int SendMessage(const clsString& text) override
    {
        lines.push_back(S(text));
        return text.Length();
    }
};

// Records "<name>:<kind>" in a log it may share with other receivers.
class Receiver : public clsNotifyReceiver {
public:
    explicit Receiver(std::string name, std::vector<std::string>* shared = nullptr)
        : name_(std::move(name)), log_(shared ? shared : &own_)
    {
    }

    void ReceiveNotification(const clsNotifyMessage& message) override
    {
        log_->push_back(name_ + ":" + std::to_string(message.Kind));
        kinds.push_back(message.Kind);
        senders.push_back(message.Sender);
        if (onReceive) onReceive(message);
    }
    bool IsReceiverDestroying() const override { return destroying; }

    std::vector<int> kinds;
    std::vector<clsNotifyReceiver*> senders;
    std::function<void(const clsNotifyMessage&)> onReceive;
    bool destroying = false;

private:
    std::string name_;
    std::vector<std::string> own_;
    std::vector<std::string>* log_;
};

inline ortanis::clsTableInfo Table(const char* name, const char* fields, const char* types, int autoInc = -1)
{
    return ortanis::clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 2, autoInc,
                                 0, 0, nullptr, clsString(), 0);
}

// A table of measures with one row: a text and a number column of each kind the windows read
// typed numbers into ("Valore" a double holding 7.5, "Quota" an amount, "Pezzi" an int).
inline bool CreateMeasures(TOrtanisArchive& archive)
{
    if (!archive.CreateTable(Table("Misure", "idMisura,Nome,Valore,Quota,Pezzi", "LTFCL", 0))) return false;
    const int handle = archive.SqlQuery("select * from Misure", "");
    const bool added = archive.SqlNewDataRow(handle, false) >= 0;
    if (added) archive.SqlSetDoubleFieldByName(handle, "Valore", 7.5, -1);
    archive.SqlClose(handle);
    return added;
}

} // namespace archivetest
