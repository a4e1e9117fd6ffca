#pragma once

#include <QString>

#include <string_view>

// Control texts mark their mnemonic letter with "~"; Qt marks it with "&" and
// takes "&&" for a plain ampersand.
[[nodiscard]] QString mnemonicText(std::string_view text);
