/*
 * Keeps registry-style keys and values in INI files through QSettings, one file per root key. A
 * key path becomes a settings group and a value name an escaped entry in it. SetRootKey picks the
 * root, OpenKey or OpenKeyReadOnly must then succeed before values can be read or written, and
 * CloseKey ends the access. These calls share one QSettings object, made when first needed,
 * together with the open and writable flags and the current group.
 */
#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstdlib>

namespace {

AnsiString RootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_USER: break;
    }
    // A root not listed above shares the current user's file.
    return QStringLiteral("HKEY_CURRENT_USER");
}

// "Software\Quil\Mibo" and "/Software/Quil/Mibo/" are the same group.
AnsiString GroupOf(const AnsiString& key)
{
    QString path = key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// Value names may hold slashes, which QSettings would read as groups.
AnsiString EntryOf(const AnsiString& name)
{
    QString entry = name;
    // The percent sign goes first, or the ones added for slashes would be escaped again. "a/b%"
    // becomes "a%2Fb%25", and different names stay different.
    entry.replace(QLatin1Char('%'), QLatin1String("%25"));
    entry.replace(QLatin1Char('/'), QLatin1String("%2F"));
    entry.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return entry;
}

} // namespace

TRegistry::TRegistry() = default;
TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root)
{
    // Closing comes before the reset because it syncs the old root's file through settings_.
    CloseKey();
    settings_.reset();
    root_ = root;
}

AnsiString TRegistry::FileOf(HKEY root)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty variable counts as unset.
    const QString base = config && *config ? QString::fromLocal8Bit(config) : QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Quil/") + RootName(root) + QStringLiteral(".ini");
}

QSettings& TRegistry::Settings()
{
    // The file is chosen when first needed, so a changed $XDG_CONFIG_HOME is followed.
    const QString file = FileOf(root_);
    if (!settings_ || settings_->fileName() != file) settings_ = std::make_unique<QSettings>(file, QSettings::IniFormat);
    return *settings_;
}

bool TRegistry::KeyExists(const AnsiString& key)
{
    const QString group = GroupOf(key);
    QSettings& settings = Settings();
    // Picks up what other processes have written since the last read.
    settings.sync();
    // The root itself exists even while its file is empty or absent.
    if (group.isEmpty()) return true;
    settings.beginGroup(group);
    // A group exists only through its contents, so a key opened with canCreate but never written
    // to is not found later.
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    // Must pair with beginGroup: the object is shared, and a group left open would prefix later
    // lookups.
    settings.endGroup();
    return exists;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate)
{
    // The previous key is closed even when this open then fails. The new path counts from the
    // root, not from that key.
    CloseKey();
    if (canCreate) {
        QSettings& settings = Settings();
        const QFileInfo file(settings.fileName());
        if (!QDir().mkpath(file.absolutePath()) || !settings.isWritable()) return false;
        writable_ = true;
    } else if (!KeyExists(key)) {
        return false;
    } else {
        writable_ = Settings().isWritable();
    }
    group_ = GroupOf(key);
    open_ = true;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key)
{
    if (!OpenKey(key, false)) return false;
    // Cleared after the open, so WriteString throws and CloseKey skips its sync.
    writable_ = false;
    return true;
}

void TRegistry::CloseKey()
{
    if (open_ && writable_ && settings_) settings_->sync();
    open_ = false;
    writable_ = false;
    group_.clear();
}

QVariant TRegistry::Value(const AnsiString& name) const
{
    // Without an open key the result is invalid, the same as for a missing value.
    if (!open_ || !settings_) return {};
    const QString entry = group_.isEmpty() ? EntryOf(name) : group_ + QLatin1Char('/') + EntryOf(name);
    return settings_->value(entry);
}

bool TRegistry::ValueExists(const AnsiString& name) const { return Value(name).isValid(); }

TRegDataType TRegistry::GetDataType(const AnsiString& name) const
{
    const QVariant value = Value(name);
    switch (value.typeId()) {
    case QMetaType::QString: return rdString;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return rdInteger;
    case QMetaType::UnknownType: return rdUnknown;
    // An unquoted comma in the INI file makes QSettings return a string list, which lands here and
    // which ReadString refuses.
    default: return rdBinary;
    }
}

AnsiString TRegistry::ReadString(const AnsiString& name) const
{
    const QVariant value = Value(name);
    // A closed key, a missing value and a value of another type raise the same exception.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return value.toString();
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value)
{
    if (!open_ || !writable_ || !settings_)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    const QString entry = group_.isEmpty() ? EntryOf(name) : group_ + QLatin1Char('/') + EntryOf(name);
    settings_->setValue(entry, value);
    // setValue alone only changes memory; syncing now lets a failed write show in status() and
    // reach the caller as an exception.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}
