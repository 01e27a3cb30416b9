// Doubles shared by the application core's tests: message boxes answered from a script, an
// archive component that records what the program object asks of it, and a scratch folder
// standing in for the settings and application-data folders.
#pragma once

#include "Forms.h"
#include "OrtanisArchive.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "clsTableInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace apptest {

using quilbase::clsString;

inline std::string S(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// Whether this is the ".it_IT" run, which stands for an Italian desktop session.
inline bool ItalianRun()
{
    const char* wanted = std::getenv("LC_ALL");
    return wanted && std::string_view(wanted).starts_with("it_IT");
}

struct ShownBox {
    std::string text;
    std::string caption;
    int flags;
};

// Installs itself for its lifetime; answers from the script, then with the fallback.
class ScriptedBoxes {
public:
    explicit ScriptedBoxes(std::deque<int> answers = {}, int fallback = IDOK)
    {
        previous_ = Application->SetMessageBoxPresenter(std::make_unique<Presenter>(*this));
        answers_ = std::move(answers);
        fallback_ = fallback;
    }
    ~ScriptedBoxes() { Application->SetMessageBoxPresenter(std::move(previous_)); }
    ScriptedBoxes(const ScriptedBoxes&) = delete;
    ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

    std::vector<ShownBox> shown;

private:
    struct Presenter : TMessageBoxPresenter {
        explicit Presenter(ScriptedBoxes& owner) : owner(owner) {}
        int Show(const AnsiString& text, const AnsiString& caption, int flags) override
        {
            owner.shown.push_back({text.toStdString(), caption.toStdString(), flags});
            if (owner.answers_.empty()) return owner.fallback_;
            const int answer = owner.answers_.front();
            owner.answers_.pop_front();
            return answer;
        }
        ScriptedBoxes& owner;
    };

    std::unique_ptr<TMessageBoxPresenter> previous_;
    std::deque<int> answers_;
    int fallback_ = IDOK;
};

// Forwards everything and writes down the calls that change the schema or the rows.
class RecordingArchive : public TOrtanisArchive {
public:
    RecordingArchive() : TOrtanisArchive(nullptr) {}

    std::vector<std::string> calls;
    int saves = 0;

    int SqlExecute(const clsString& sql) override
    {
        calls.push_back("execute " + S(sql));
        return TOrtanisArchive::SqlExecute(sql);
    }
    bool Save(bool updateMode) override
    {
        ++saves;
        return TOrtanisArchive::Save(updateMode);
    }
    bool CreateTable(const clsTableInfo& info) override
    {
        calls.push_back("create " + S(info.Name));
        return TOrtanisArchive::CreateTable(info);
    }
    int AddField(const clsString& table, const clsString& name, char type, const clsString& formula) override
    {
        calls.push_back("field " + S(table) + "." + S(name) + " " + type);
        return TOrtanisArchive::AddField(table, name, type, formula);
    }
    void SetLinkedFields(const clsString& table, const clsString& definitions) override
    {
        calls.push_back("linked " + S(table));
        TOrtanisArchive::SetLinkedFields(table, definitions);
    }
    void SetOrderBy(const clsString& table, const clsString& order) override
    {
        calls.push_back("order " + S(table) + " " + S(order));
        TOrtanisArchive::SetOrderBy(table, order);
    }
    int AddRecords(const clsString& table, const clsString& fields, const clsCStrings& values) override
    {
        calls.push_back("records " + S(table));
        return TOrtanisArchive::AddRecords(table, fields, values);
    }
};

// Settings and application data in a scratch folder of the test.
class ScratchHome : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv config{"XDG_CONFIG_HOME", (dir.path / "config").c_str()};
    ScopedEnv data{"XDG_DATA_HOME", (dir.path / "data").c_str()};
};

inline int RowCount(TOrtanisArchive& archive, const char* sql)
{
    const int cursor = archive.SqlQuery(sql, "");
    const int count = archive.SqlGetRowCount(cursor);
    archive.SqlClose(cursor);
    return count;
}

// Each row of a query as its values joined by tabs, in the query's order.
inline std::vector<std::string> RowTexts(TOrtanisArchive& archive, const char* sql)
{
    std::vector<std::string> rows;
    const int cursor = archive.SqlQuery(sql, "");
    const int columns = archive.SqlGetColCount(cursor);
    for (int r = 0, n = archive.SqlGetRowCount(cursor); r < n; ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) (row += c ? "\t" : "") += S(archive.SqlGetTextFieldByColumnRow(cursor, c, r, -1));
        rows.push_back(row);
    }
    archive.SqlClose(cursor);
    return rows;
}

} // namespace apptest
