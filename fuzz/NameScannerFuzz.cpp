// The scanner that turns each ":name" of a query's text into a positional
// "?": any text gives names made of name characters, one "?" for each.
#include "values/SqlText.h"
#include "fuzz/FuzzSupport.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses how the rest is read: as UTF-8, the usual
    // case, or as raw UTF-16, which reaches unpaired surrogates too.
    if (size == 0)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const qsizetype restSize = qsizetype(size - 1);
    const QString text = data[0] & 1 ? QString(reinterpret_cast<const QChar*>(QByteArray(rest, restSize).constData()), restSize / 2)
                                     : QString::fromUtf8(rest, restSize);
    QStringList names;
    const QString driverText = PositionalText(text, names);
    FUZZ_CHECK(driverText.count(QLatin1Char('?')) == text.count(QLatin1Char('?')) + names.size());
    FUZZ_CHECK(driverText.size() <= text.size());
    for (const QString& name : std::as_const(names)) {
        FUZZ_CHECK(!name.isEmpty());
        for (const QChar c : name)
            FUZZ_CHECK(c.isLetterOrNumber() || c == QLatin1Char('_'));
    }
    QStringList again;
    FUZZ_CHECK(PositionalText(text, again) == driverText && again == names);
    return 0;
}
