/*
 * Loads and saves the window placement, the selections and the check boxes as separate values
 * under one key of the settings file. Loading starts from the struct's defaults and lays over them
 * each value that can be read, so a bad value costs only itself. Saving writes under the same name
 * constants that loading reads, so changing the text of one leaves the value kept under the old
 * text unread.
 */
#include "config/DesktopSettings.h"

#include "base/Exception.h"
#include "config/Registry.h"

namespace {

// Beside the databases' keys ("...\Quorvane\" + a database name), never
// under them, so no alias name can land on it.
const QString DesktopKey = QStringLiteral("\\Software\\Harrowfen\\Quorvane Desktop");

const QString Left = QStringLiteral("Left");
const QString Top = QStringLiteral("Top");
const QString Width = QStringLiteral("Width");
const QString Height = QStringLiteral("Height");
const QString Maximized = QStringLiteral("Maximized");
const QString Database1 = QStringLiteral("System 1 Database");
const QString Table1 = QStringLiteral("System 1 Table");
const QString Database2 = QStringLiteral("System 2 Database");
const QString Table2 = QStringLiteral("System 2 Table");
const QString Check1 = QStringLiteral("Check 1");
const QString Check2 = QStringLiteral("Check 2");
const QString GenerateSQL = QStringLiteral("Generate SQL");

// A value edited by hand into another type is as good as none: the window
// starts as it would without it.
template <typename T, typename Read>
void ReadInto(const TRegistry& registry, const QString& name, T& into, Read read)
{
    // A missing value returns before any read, which leaves the caller's default in place.
    if (!registry.ValueExists(name))
        return;
    // The assignment happens only after read has returned, so a read that throws leaves the target
    // untouched.
    try {
        into = read(name);
    } catch (const Exception&) {
    }
}

} // namespace

TDesktopSettings LoadDesktopSettings(const QString& settingsFile)
{
    TDesktopSettings settings;
    TRegistry registry(settingsFile);
    try {
        if (!registry.OpenKey(DesktopKey, false))
            return settings;
    } catch (const Exception&) {
        return settings;
    }
    const auto integer = [&](const QString& name) { return registry.ReadInteger(name); };
    const auto flag = [&](const QString& name) { return registry.ReadBool(name); };
    const auto text = [&](const QString& name) { return registry.ReadString(name); };
    int left = 0, top = 0, width = 0, height = 0;
    ReadInto(registry, Left, left, integer);
    ReadInto(registry, Top, top, integer);
    ReadInto(registry, Width, width, integer);
    ReadInto(registry, Height, height, integer);
    // Only the size decides whether a place was kept, since left and top can rightly be zero or
    // negative on a desktop with several screens. A kept width of 800 without a readable height
    // leaves height at 0, so Place stays empty instead of becoming a flat rectangle.
    if (width > 0 && height > 0)
        settings.Place = QRect(left, top, width, height);
    ReadInto(registry, Maximized, settings.Maximized, flag);
    ReadInto(registry, Database1, settings.Database1, text);
    ReadInto(registry, Table1, settings.Table1, text);
    ReadInto(registry, Database2, settings.Database2, text);
    ReadInto(registry, Table2, settings.Table2, text);
    ReadInto(registry, Check1, settings.Check1, flag);
    ReadInto(registry, Check2, settings.Check2, flag);
    ReadInto(registry, GenerateSQL, settings.GenerateSQL, flag);
    registry.CloseKey();
    return settings;
}

void SaveDesktopSettings(const QString& settingsFile, const TDesktopSettings& settings)
{
    TRegistry registry(settingsFile);
    registry.OpenKey(DesktopKey, true);
    // An empty place is skipped rather than written as zeros, so the four numbers kept by an
    // earlier save stay in the key.
    if (!settings.Place.isEmpty()) {
        registry.WriteInteger(Left, settings.Place.left());
        registry.WriteInteger(Top, settings.Place.top());
        registry.WriteInteger(Width, settings.Place.width());
        registry.WriteInteger(Height, settings.Place.height());
    }
    // Written even when the place was skipped, so the flag can change while the earlier normal
    // place is kept.
    registry.WriteInteger(Maximized, settings.Maximized ? 1 : 0);
    registry.WriteString(Database1, settings.Database1);
    registry.WriteString(Table1, settings.Table1);
    registry.WriteString(Database2, settings.Database2);
    registry.WriteString(Table2, settings.Table2);
    registry.WriteInteger(Check1, settings.Check1 ? 1 : 0);
    registry.WriteInteger(Check2, settings.Check2 ? 1 : 0);
    registry.WriteInteger(GenerateSQL, settings.GenerateSQL ? 1 : 0);
    registry.CloseKey();
}
