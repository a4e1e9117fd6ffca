/*
 * Converts a "~" mnemonic text to Qt's form, doubling ampersands first; for example, "A&B ~Save"
 * becomes "A&&B &Save".
 */
#include "MnemonicText.h"

QString mnemonicText(std::string_view text)
{
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QLatin1Char('&'), QLatin1String("&&"));
    result.replace(QLatin1Char('~'), QLatin1Char('&'));
    return result;
}
