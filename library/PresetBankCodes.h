#pragma once

// Codes of the PRESET BANK page of the librarian window: its button ids, the
// notices of the preset list, the items of its menus and the question tags.
// Plain integers: they travel through listener calls and menu ids.

// The ids of the page's LibButs and of the SET CURRENT panel's buttons.
namespace PresetBankButtonId
{
    constexpr int done       = 1201;   // also the SET CURRENT panel's "OK"
    constexpr int cancel     = 1202;   // the SET CURRENT panel's "CANCEL"
    constexpr int rename     = 1203;
    constexpr int apply      = 1206;
    constexpr int save       = 1209;
    constexpr int load       = 1211;
    constexpr int setCurrent = 1316;
}

// PresetListNotice: the code of PlugFileListener::presetRowSelected.
namespace PresetListNotice
{
    constexpr int rowSelected       = 65;   // a press selected a row
    constexpr int categoryRequested = 88;   // then a right click past the name column
    constexpr int menuRequested     = 90;   // then a right click on the number or the name
}

// The items of the LOAD and SAVE menus.
namespace PresetBankMenu
{
    constexpr int loadBankFile        = 10;
    constexpr int loadPresetFile      = 11;
    constexpr int loadProgramBankFile = 14;
    constexpr int loadSynthBankA      = 100;   // 100, 101, 102: banks A, B and C
    constexpr int saveBankFile        = 20;
    constexpr int savePresetFile      = 21;
    constexpr int firstSlotItem       = 1000;  // the SET CURRENT panel's slot menu: 1000 + slot
}

// The tags of the page's questions, and its change code.
namespace PresetBankQuestion
{
    constexpr int message = 0;       // a plain message with one button
    constexpr int rename  = 1203;    // detail: the slot
    constexpr int doneChangeCode = 1113;
}
