// The program's dialogs answered from a script: every question is written down, and answered
// with the next scripted answer of its kind (cancel when the script has run out).
#pragma once

#include "AppTestSupport.h"
#include "clsDialogs.h"

#include <deque>
#include <string>
#include <vector>

namespace apptest {

// Replaces the interactive dialogs with two queues of answers and a log of questions. A call first
// appends its texts to asked, then takes the front answer of its queue, so a question is logged
// even when it ends in a cancel. ChooseFromList and ChooseFromQuery share the queue choices
// through Next, while AskOptionEx has its own, options.
class ScriptedDialogs : public clsDialogs {
public:
    struct Question {
        std::string caption;
        std::string explanation;
        std::vector<std::string> items;
        std::string query;
        std::string keyField;
        std::string hiddenColumns;
    };
    struct Option {
        int answer;
        std::string text;
    };

    std::vector<Question> asked;
    // Answers of ChooseFromList and ChooseFromQuery, in the order asked.
    std::deque<int> choices;
    std::deque<Option> options;

    int AskOptionEx(const clsString& caption, const clsString& prompt1, clsString& text1, bool,
                    const clsString&, clsString&, const clsString& optionA, const clsString& optionB) override
    {
        asked.push_back({S(caption), S(prompt1), {S(optionA), S(optionB)}, {}, {}, {}});
        // Here 0 stands for cancel, while the choosers use -1.
        if (options.empty()) return 0;
        const Option option = options.front();
        options.pop_front();
        // The caller's text is replaced only when the scripted answer is not a cancel.
        if (option.answer != 0) text1 = option.text.c_str();
        return option.answer;
    }

    int ChooseFromList(const clsString& caption, const clsString& explanation, const quilbase::clsStrings& items,
                       bool, quilbase::clsCInts*) override
    {
        Question question{S(caption), S(explanation), {}, {}, {}, {}};
        for (int i = 0; i < items.Count(); ++i) question.items.push_back(S(items.ValueAt(i)));
        asked.push_back(question);
        return Next();
    }

    // The query is logged but not run, so the scripted answer must be the key of the row itself,
    // not its position, and it is not checked against the query.
    int ChooseFromQuery(TOrtanisArchive*, const clsString& caption, const clsString& explanation,
                        const clsString& query, const clsString& keyField, const clsString& hiddenColumns) override
    {
        asked.push_back({S(caption), S(explanation), {}, S(query), S(keyField), S(hiddenColumns)});
        return Next();
    }

private:
    int Next()
    {
        // An empty queue must be caught here, because front and pop_front on an empty deque are
        // undefined.
        if (choices.empty()) return -1;
        const int answer = choices.front();
        choices.pop_front();
        return answer;
    }
};

} // namespace apptest
