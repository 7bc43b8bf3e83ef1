#include "values/CollationKeys.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <vector>

TCollationKeys::TCollationKeys(const QString& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.toUtf8();
    UCollator* collator = ucol_open(name.constData(), &status);
    // A locale ICU does not know falls back to other rules, on the server
    // as here; the versions of the two tell whether the rules agree.
    if (U_FAILURE(status)) {
        if (collator)
            ucol_close(collator);
        return;
    }
    FCollator = collator;
}

TCollationKeys::~TCollationKeys()
{
    if (FCollator)
        ucol_close(FCollator);
}

QString TCollationKeys::Version() const
{
    if (!FCollator)
        return {};
    UVersionInfo version;
    ucol_getVersion(FCollator, version);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(version, text);
    return QString::fromLatin1(text);
}

void TCollationKeys::MakeSortKey(QByteArray& text) const
{
    // Kept from row to row: a run makes a sort key for every row.
    thread_local std::vector<UChar> utf16;
    utf16.resize(size_t(text.size()) + 1);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(utf16.data(), int32_t(utf16.size()), &length, text.constData(), int32_t(text.size()), 0xFFFD,
                         nullptr, &status);
    if (U_FAILURE(status))
        length = 0;
    int32_t size = ucol_getSortKey(FCollator, utf16.data(), length, reinterpret_cast<uint8_t*>(text.data()),
                                   int32_t(text.size()));
    if (size > text.size()) {
        text.resize(size);
        size = ucol_getSortKey(FCollator, utf16.data(), length, reinterpret_cast<uint8_t*>(text.data()), size);
    }
    // Without the closing zero byte, which every key ends with.
    text.resize(qMax(size - 1, 0));
}
