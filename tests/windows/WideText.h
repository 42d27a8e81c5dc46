/*
 * Converts Windows wide-character text to UTF-8 for the Windows checks' printed output; null or
 * empty input gives an empty string.
 */
#pragma once

#include <windows.h>
#include <cstring>
#include <string>

// Windows' wide texts as UTF-8, for the Windows checks' output.
inline std::string narrow (const wchar_t* text)
{
    if (text == nullptr || *text == 0)
        return {};

    const int size = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result ((size_t) (size > 0 ? size : 1), '\0');
    WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    // Passing -1 as the length makes size count the terminator, so "ab" gives 3; this trims the
    // result back to 2.
    result.resize (std::strlen (result.c_str()));
    return result;
}

inline std::string narrow (const std::wstring& text)   { return narrow (text.c_str()); }
