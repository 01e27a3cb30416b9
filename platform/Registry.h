// The registry over QSettings INI files. Each root key is one file,
// $XDG_CONFIG_HOME/Quil/<root key name>.ini ($XDG_CONFIG_HOME defaults to ~/.config); a key
// path ("Software\Quil\Mibo", either slash) is a group of that file and a value is an entry of
// the group. Strings are stored as text; values of other kinds (binary, lists) keep Qt's typed
// form, so a reader asking for a string can tell them apart.
#pragma once

#include "SysUtils.h"

#include <QVariant>

#include <cstdint>
#include <memory>

class QSettings;

// Root keys keep their Windows numbers.
enum class HKEY : uint32_t {
    ClassesRoot = 0x80000000,
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
    Users = 0x80000003,
};
constexpr HKEY HKEY_CLASSES_ROOT = HKEY::ClassesRoot;
constexpr HKEY HKEY_CURRENT_USER = HKEY::CurrentUser;
constexpr HKEY HKEY_LOCAL_MACHINE = HKEY::LocalMachine;
constexpr HKEY HKEY_USERS = HKEY::Users;

enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

// A value that cannot be stored or read.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return root_; }
    void SetRootKey(HKEY root);
    // The INI file of a root key under the current $XDG_CONFIG_HOME.
    static AnsiString FileOf(HKEY root);

    // Without canCreate a key opens only when it holds values or subkeys. With it, a key opens
    // when its file can be written.
    bool OpenKey(const AnsiString& key, bool canCreate);
    bool OpenKeyReadOnly(const AnsiString& key);
    void CloseKey();
    bool KeyExists(const AnsiString& key);

    bool ValueExists(const AnsiString& name) const;
    TRegDataType GetDataType(const AnsiString& name) const;
    // Raises ERegistryException when the value is missing or not a string.
    AnsiString ReadString(const AnsiString& name) const;
    // Raises ERegistryException when no key is open for writing or the file cannot be written.
    void WriteString(const AnsiString& name, const AnsiString& value);

private:
    QVariant Value(const AnsiString& name) const;
    QSettings& Settings();

    HKEY root_ = HKEY_CURRENT_USER;
    std::unique_ptr<QSettings> settings_;
    AnsiString group_;
    bool open_ = false;
    bool writable_ = false;
};
