// clsDialogs: the questions the calculation and the program object put to the user, through
// the option dialog and the list chooser. The windows give the real dialogs; tests give answers
// from a script. A caller without dialogs treats every question as cancelled.
#pragma once

#include "clsCStrings.h"
#include "clsString.h"
#include "clsStrings.h"

class TOrtanisArchive;

class clsDialogs {
public:
    using clsString = quilbase::clsString;

    virtual ~clsDialogs() = default;

    // 0 cancelled, 1 option A, 2 option B. An option is "caption=explanation". The two texts
    // receive what the user typed only when the answer is not 0.
    virtual int AskOptionEx(const clsString& caption, const clsString& prompt1, clsString& text1, bool password,
                            const clsString& prompt2, clsString& text2, const clsString& optionA,
                            const clsString& optionB) = 0;
    // An item shows its text before the first tab and explains itself with the rest. The
    // chosen index; with multiple selection and a selection list, the number of chosen items,
    // whose indexes the list receives. -1 when cancelled or while a list chooser is open.
    virtual int ChooseFromList(const clsString& caption, const clsString& explanation,
                               const quilbase::clsStrings& items, bool multiple, quilbase::clsCInts* selection) = 0;
    // The key field of the chosen row; -1 when cancelled, when the query does not open or
    // while a query chooser is open.
    virtual int ChooseFromQuery(TOrtanisArchive* archive, const clsString& caption, const clsString& explanation,
                                const clsString& query, const clsString& keyField,
                                const clsString& hiddenColumns) = 0;

    // One text and a choice.
    int AskOption(const clsString& caption, const clsString& prompt, clsString& text, const clsString& optionA,
                  const clsString& optionB);
    // The choice alone.
    int AskChoice(const clsString& caption, const clsString& optionA, const clsString& optionB);
};
