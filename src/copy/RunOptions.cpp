/*
 * Turns two run options into ini text and back, opening the file anew for each read or write.
 */
#include "copy/RunOptions.h"

#include "platform/IniFile.h"

namespace {

const QString Section = QStringLiteral("Options");
const QString VerifyKey = QStringLiteral("Verify");
const QString ChecksumsKey = QStringLiteral("Checksums");

} // namespace

RunOptions RunOptions::read(const QString &configPath)
{
    platform::IniFile ini(configPath);
    RunOptions options;
    // Only the exact text "1" switches an option on; "true" or "01" reads as off.
    options.verify = ini.readString(Section, VerifyKey) == QLatin1String("1");
    options.checksums = ini.readString(Section, ChecksumsKey) == QLatin1String("1");
    return options;
}

void RunOptions::write(const QString &configPath) const
{
    // Read afresh, so that what another window wrote meanwhile stays.
    platform::IniFile ini(configPath);
    // Both keys are set between this and commit(), so leaving early would skip the commit.
    ini.holdWrites();
    ini.writeString(Section, VerifyKey, verify ? QStringLiteral("1") : QStringLiteral("0"));
    ini.writeString(Section, ChecksumsKey, checksums ? QStringLiteral("1") : QStringLiteral("0"));
    ini.commit();
}
