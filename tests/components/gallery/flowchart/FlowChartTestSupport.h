// Graphs built box by box for the flow-chart tests, and a box kind that records its computation.
#pragma once

#include "clsBoxKinds.h"
#include "clsGraf.h"

#include <memory>
#include <string>
#include <vector>

namespace flowchart_test {

using namespace quilgrafica;

// Adds a new box of kind B named name with that frame and answers it.
template <typename B = clsBoxRectangle>
B* AddBox(clsGraf& graf, const char* name, TRect frame = {0, 0, 1, 1})
{
    auto box = std::make_unique<B>(&graf);
    B* added = box.get();
    added->Name = name;
    added->Frame = frame;
    graf.AddBox(name, std::move(box));
    return added;
}

// Execute answers result; every Execute and Reset is written to the shared journal by name.
class ProbeBox : public clsBoxRectangle {
public:
    using clsBoxRectangle::clsBoxRectangle;
    bool result = true;
    std::vector<std::string>* journal = nullptr;

    bool Execute(clsBox*, bool) override
    {
        Note("execute ");
        return result;
    }
    void Reset() override { Note("reset "); }

private:
    void Note(const char* what)
    {
        if (journal) journal->push_back(what + std::string(Name.c_str()));
    }
};

inline std::vector<std::string> Names(const clsBox::LinkList& list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        if (const clsBox* box = list.GetValue(i)) names.push_back(box->Name.c_str());
    return names;
}

} // namespace flowchart_test
