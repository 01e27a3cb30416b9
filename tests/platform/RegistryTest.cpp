/*
 * Exercises TRegistry, which keeps Windows-style registry keys in INI files, through its public
 * calls and through QSettings opened on the same file. The fixture points XDG_CONFIG_HOME at a
 * temporary folder before the test body runs, so the files land there. A test opens a key first,
 * for writing or for reading only, then reads or writes values by name under the key that is open.
 * The tests pin the file layout, the refusals (false from an open, ERegistryException from a read
 * or write) and the separation of root keys.
 */
#include "Registry.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // Must stay declared before config: members are initialised in declaration order, and config's
    // initialiser reads dir.path.
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", dir.path.c_str()};
};

} // namespace

TEST_F(RegistryTest, ValuesLiveInOneIniFilePerRootKeyUnderTheConfigFolder)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Quil\\Mibo"), true));
    registry.WriteString(QStringLiteral("LastArchive"), QStringLiteral("/data/Mibo.dat"));
    registry.CloseKey();

    // No root key was set, so this also pins HKEY_CURRENT_USER as the default root.
    const QString file = QString::fromStdString((dir.path / "Quil" / "HKEY_CURRENT_USER.ini").string());
    EXPECT_EQ(TRegistry::FileOf(HKEY_CURRENT_USER), file);
    QSettings ini(file, QSettings::IniFormat);
    // Read through QSettings itself, so the layout is checked and not just a round trip: the key's
    // backslashes become group slashes and the value name is the last part.
    EXPECT_EQ(ini.value(QStringLiteral("Software/Quil/Mibo/LastArchive")).toString(), QStringLiteral("/data/Mibo.dat"));

    // Either slash, and stray separators, name the same key.
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("/Software/Quil/Mibo/")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("LastArchive")), QStringLiteral("/data/Mibo.dat"));
    EXPECT_EQ(registry.GetDataType(QStringLiteral("LastArchive")), rdString);
}

TEST_F(RegistryTest, MissingKeysDoNotOpenWithoutCreating)
{
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Nobody")));
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Software\\Nobody"), false));
    // Both opens failed, so no key is open here: a query answers false, while a write throws.
    EXPECT_FALSE(registry.ValueExists(QStringLiteral("x")));
    EXPECT_THROW(registry.WriteString(QStringLiteral("x"), QStringLiteral("y")), ERegistryException);
    // Opening for reading only refuses writes too.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Somebody"), true));
    registry.WriteString(QStringLiteral("x"), QStringLiteral("y"));
    // Reopened without CloseKey: the read-only open replaces the writable one, and its access rule
    // applies from then on.
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Somebody")));
    EXPECT_THROW(registry.WriteString(QStringLiteral("x"), QStringLiteral("z")), ERegistryException);
}

TEST_F(RegistryTest, ValuesOfOtherKindsAreNotStrings)
{
    {
        // The inner block matters: QSettings writes pending changes at the latest in its
        // destructor, so the values are stored before the registry opens the key.
        QSettings ini(TRegistry::FileOf(HKEY_CURRENT_USER), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Software/Quil/Binary"), QByteArray("\x01\x02", 2));
        ini.setValue(QStringLiteral("Software/Quil/List"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Quil")));
    EXPECT_EQ(registry.GetDataType(QStringLiteral("Binary")), rdBinary);
    EXPECT_NE(registry.GetDataType(QStringLiteral("List")), rdString);
    // A value of another kind and a missing value both throw; neither comes back as an empty
    // string.
    EXPECT_THROW(registry.ReadString(QStringLiteral("Binary")), ERegistryException);
    EXPECT_THROW(registry.ReadString(QStringLiteral("Missing")), ERegistryException);
}

TEST_F(RegistryTest, ValueNamesWithSlashesStayOneValue)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("Software\\Quil\\Mibo"), true));
    // QSettings would take the slash as a group separator. The literal %2F is there because a name
    // that already looks escaped must come back unchanged too.
    registry.WriteString(QStringLiteral("Files/Last\\One %2F"), QStringLiteral("v"));
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("Software\\Quil\\Mibo")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("Files/Last\\One %2F")), QStringLiteral("v"));
    EXPECT_FALSE(registry.KeyExists(QStringLiteral("Software\\Quil\\Mibo\\Files")));
}

TEST_F(RegistryTest, RootKeysAreSeparateFiles)
{
    TRegistry user;
    ASSERT_TRUE(user.OpenKey(QStringLiteral("Software\\Quil"), true));
    user.WriteString(QStringLiteral("Where"), QStringLiteral("user"));
    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    // False although the user root holds this very key: a lookup does not fall back from one root
    // to the other.
    EXPECT_FALSE(machine.OpenKeyReadOnly(QStringLiteral("Software\\Quil")));
}

TEST_F(RegistryTest, AnUnwritableFileFailsToOpenForWriting)
{
    // A plain file where the configuration folder should be: nothing can be created below it.
    WriteAll(dir.File("Quil"), "not a folder");
    TRegistry registry;
    // The failure shows at the open, as false, before there is a key to write to.
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("Software\\Quil"), true));
}
