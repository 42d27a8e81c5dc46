#pragma once

// Codes of the librarian window: its button ids, the questions its pages ask,
// the notices of the library list and the items of the library's load menu.
// Plain integers: they travel through listener calls and menu ids.

// LibButtonId: the id a LibBut passes to its listeners.
namespace LibButtonId
{
    constexpr int no            = 1200;   // the question panel's "NO"
    constexpr int ok            = 1201;   // the question panel's "OK"
    constexpr int done          = 1201;   // a page's "DONE"
    constexpr int cancel        = 1202;   // the question panel's "Cancel"
    constexpr int rename        = 1203;
    constexpr int remove        = 1204;   // "DELETE"
    constexpr int clearAll      = 1205;
    constexpr int apply         = 1206;
    constexpr int addCurrent    = 1207;
    constexpr int save          = 1209;
    constexpr int libraryTab    = 1217;
    constexpr int presetBankTab = 1218;
    constexpr int load          = 1319;
}

// LibraryQuestion: the tag (and detail) a question of the library page carries.
namespace LibraryQuestion
{
    constexpr int message = 0;          // a plain message with one button
    constexpr int import  = 256;        // detail appendDetail or saveDetail
    constexpr int clear   = 768;        // detail saveDetail
    constexpr int remove  = 1024;
    constexpr int rename  = 1280;
    constexpr int add     = 1536;

    constexpr int appendDetail = 5;     // "Append Programs?"
    constexpr int saveDetail   = 6;     // "Save the Current Library?" / "Save Current Library?"
}

// QelFileNotice: what the library list tells its listeners.
namespace QelFileNotice
{
    constexpr int rowSelected      = 201;   // value: the selected record
    constexpr int categoriesCounted = 202;  // value allCounters
    constexpr int allCounters      = 100;
}

// The items of the library page's load menu.
namespace LibraryLoadMenu
{
    constexpr int synthBankA      = 100;    // 100, 101, 102: banks A, B and C
    constexpr int libraryFile     = 200;
    constexpr int programBankFile = 300;
    constexpr int hostPresetBank  = 777;
}
