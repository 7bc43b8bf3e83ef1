/*
 * Runs TRegistry against a settings.reg in a temporary folder and checks typed values,
 * overwriting, damaged entries and what a write does to the file on disk. A key has to be opened
 * before values are read or written, since the calls name only the value. Where the file itself is
 * in question, a second TRegistry on the same path reads it back, so the first object's memory
 * cannot answer for it. Errors are compared by their exact text, which names the value concerned.
 */
#include "config/Registry.h"
#include "tests/TestSupport.h"

#include <QFile>
#include <unistd.h>

namespace {

// The QFile closes as the function returns, so the whole text is on disk before a registry opens
// the returned path.
QString WriteFile(const TTempConfig& config, const QString& text)
{
    const QString name = config.Path(QStringLiteral("settings.reg"));
    QFile file(name);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
    return name;
}

} // namespace

TEST(Registry, RoundTripsTypedValuesInWriteOrder)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("settings.reg"));
    {
        // The inner block destroys the writer before the reader is made. The quotes and the
        // backslash in the first value are there because they need escaping inside a quoted text.
        TRegistry registry(file);
        ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\Software\\Harrowfen\\Quorvane\\LiveDB"), true));
        registry.WriteString(QStringLiteral("USER NAME"), QStringLiteral("scott \"the\" \\admin"));
        registry.WriteInteger(QStringLiteral("Connect"), 1);
        registry.WriteString(QStringLiteral("SERVER NAME"), QStringLiteral("db1"));
        registry.CloseKey();
    }
    TRegistry registry(file);
    EXPECT_FALSE(registry.OpenKey(QStringLiteral("\\Software\\Harrowfen\\Quorvane\\Other"), false));
    // Keys and value names are found whatever their case, but GetValueNames gives them as first
    // written and unsorted: sorting would put Connect first.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\software\\harrowfen\\quorvane\\livedb"), false));
    EXPECT_EQ(registry.GetValueNames(), (QStringList{QStringLiteral("USER NAME"), QStringLiteral("Connect"), QStringLiteral("SERVER NAME")}));
    EXPECT_EQ(registry.ReadString(QStringLiteral("user name")), QStringLiteral("scott \"the\" \\admin"));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("CONNECT")), 1);
    EXPECT_TRUE(registry.ReadBool(QStringLiteral("Connect")));
}

TEST(Registry, OverwritingKeepsTheValueNameAndPlace)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("settings.reg"));
    TRegistry registry(file);
    registry.OpenKey(QStringLiteral("\\K"), true);
    registry.WriteInteger(QStringLiteral("connect"), 0);
    registry.WriteString(QStringLiteral("A"), QStringLiteral("1"));
    // Connect matches the existing connect, so its 0 becomes 1 in place. A is not overtaken, and
    // no third name appears.
    registry.WriteInteger(QStringLiteral("Connect"), 1);
    registry.OpenKey(QStringLiteral("\\K"), false);
    EXPECT_EQ(registry.GetValueNames(), (QStringList{QStringLiteral("connect"), QStringLiteral("A")}));
    EXPECT_EQ(registry.ReadInteger(QStringLiteral("Connect")), 1);
}

// A hand-edited file must never crash the reader: each bad value gives the
// error the reader of that value expects.
TEST(Registry, BadValuesGiveTheTypedErrors)
{
    TTempConfig config;
    const QString file = WriteFile(config, QStringLiteral(
        "[\\K]\n"
        "\"ShortText\"=\"1\"\n"
        "\"LongText\"=\"yes please\"\n"
        "\"Number\"=dword:00000005\n"
        "\"Broken\"=dword:zz\n"
        "\"Bytes\"=hex:01,02\n"
        "Plain=1\n"
        "garbage line\n"));
    TRegistry registry(file);
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("K"), false));
    // Six lines have a name and an equals sign; the garbage line has none and is not listed.
    EXPECT_EQ(registry.GetValueNames().size(), 6);
    struct Case { const char* Value; bool AsInteger; const char* Error; };
    // AsInteger picks the reader. Number holds a good dword and fails only because it is read as a
    // string. Two texts read as integers differ: "1" gives the type error, the ten characters of
    // "yes please" the failure to get data.
    const Case cases[] = {
        {"ShortText", true, "Invalid data type for 'ShortText'"},
        {"LongText", true, "Failed to get data for 'LongText'"},
        {"Number", false, "Invalid data type for 'Number'"},
        {"Broken", true, "Invalid data type for 'Broken'"},
        {"Bytes", true, "Invalid data type for 'Bytes'"},
        {"Plain", false, "Invalid data type for 'Plain'"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.Value);
        const QString error = c.AsInteger ? ErrorOf([&] { registry.ReadInteger(name); })
                                          : ErrorOf([&] { registry.ReadString(name); });
        EXPECT_EQ(error, QString::fromLatin1(c.Error));
    }
    // A write keeps what it could not read.
    registry.WriteInteger(QStringLiteral("Number"), 7);
    // Read afresh from disk, Broken gives the same type error as before, so rewriting Number from
    // 5 to 7 carried the bad line along.
    TRegistry again(file);
    again.OpenKey(QStringLiteral("K"), false);
    EXPECT_EQ(ErrorOf([&] { again.ReadInteger(QStringLiteral("Broken")); }), QStringLiteral("Invalid data type for 'Broken'"));
    EXPECT_EQ(again.ReadInteger(QStringLiteral("Number")), 7);
}

TEST(Registry, AFailedWriteLeavesTheOldFileWhole)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("sub/settings.reg"));
    TRegistry registry(file);
    registry.OpenKey(QStringLiteral("K"), true);
    registry.WriteString(QStringLiteral("A"), QStringLiteral("kept"));
    // The folder becomes unwritable: the write fails by name, the file stays.
    QFile::setPermissions(config.Path(QStringLiteral("sub")), QFile::ReadOwner | QFile::ExeOwner);
    // Some users, root among them, can create files here regardless of the permissions, and then
    // the write would not fail. The probe finds that out and gives the folder its write permission
    // back before skipping.
    if (QFile(config.Path(QStringLiteral("sub/probe"))).open(QIODevice::WriteOnly)) {
        QFile::setPermissions(config.Path(QStringLiteral("sub")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    EXPECT_EQ(ErrorOf([&] { registry.WriteString(QStringLiteral("B"), QStringLiteral("lost")); }),
              QStringLiteral("Failed to set data for 'B'"));
    // Deleting a file needs write permission on its folder, so it is restored before anything else
    // can end the test.
    QFile::setPermissions(config.Path(QStringLiteral("sub")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    TRegistry again(file);
    ASSERT_TRUE(again.OpenKey(QStringLiteral("K"), false));
    EXPECT_EQ(again.GetValueNames(), QStringList{QStringLiteral("A")});
}

// Checked through a hard link to the old file rather than a read-only
// folder, so it holds whatever the rights: a write in place would change
// what the link sees as well.
TEST(Registry, AWriteReplacesTheFileInsteadOfChangingIt)
{
    TTempConfig config;
    const QString file = config.Path(QStringLiteral("settings.reg"));
    const QString link = config.Path(QStringLiteral("old.reg"));
    TRegistry registry(file);
    registry.OpenKey(QStringLiteral("K"), true);
    registry.WriteString(QStringLiteral("A"), QStringLiteral("old"));
    // The link needs an existing file, hence the first write before it. It then keeps hold of the
    // content of that moment, whatever file later takes over the original name.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    registry.WriteString(QStringLiteral("A"), QStringLiteral("new"));
    registry.WriteInteger(QStringLiteral("Connect"), 1);

    // Through the link neither the new A nor Connect may show, though both writes went to the
    // original name.
    TRegistry old(link);
    ASSERT_TRUE(old.OpenKey(QStringLiteral("K"), false));
    EXPECT_EQ(old.GetValueNames(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(old.ReadString(QStringLiteral("A")), QStringLiteral("old"));
    TRegistry current(file);
    ASSERT_TRUE(current.OpenKey(QStringLiteral("K"), false));
    EXPECT_EQ(current.ReadString(QStringLiteral("A")), QStringLiteral("new"));
    EXPECT_EQ(current.ReadInteger(QStringLiteral("Connect")), 1);
}
