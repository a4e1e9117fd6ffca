#include "MnemonicText.h"

#include <string>

QString mnemonicText(std::string_view text)
{
    QString result = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    result.replace(QLatin1Char('&'), QLatin1String("&&"));
    result.replace(QLatin1Char('~'), QLatin1Char('&'));
    return result;
}

std::string plainMnemonicText(const QString& qtText)
{
    std::string result;
    const QByteArray utf8 = qtText.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '&') {
            result += c;
        } else if (i + 1 < utf8.size() && utf8[i + 1] == '&') {
            result += '&';
            ++i;
        } else {
            result += '~';
        }
    }
    return result;
}
