/*
 * Reduces the simpler questions to AskOptionEx: AskChoice goes through AskOption, and each passes
 * an empty prompt and a throwaway text for what it does not ask.
 */
#include "clsDialogs.h"

using quilbase::clsString;

int clsDialogs::AskOption(const clsString& caption, const clsString& prompt, clsString& text, const clsString& optionA,
                          const clsString& optionB)
{
    clsString discarded;
    return AskOptionEx(caption, prompt, text, false, clsString(), discarded, optionA, optionB);
}

int clsDialogs::AskChoice(const clsString& caption, const clsString& optionA, const clsString& optionB)
{
    clsString discarded;
    return AskOption(caption, clsString(), discarded, optionA, optionB);
}
