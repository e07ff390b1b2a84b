#pragma once
// What the count window's tests of both programs share: boxes answered while the soft PLC scans,
// and the captions of the pages whose tabs show.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "reports/VarianceCount.h"

#include <functional>
#include <vector>

namespace kvtest {

// Scripted answers that let the soft PLC scan while a box is open, as it does while the operator
// reads a question.
class ScanningDialogs : public vcl::ScriptedDialogs {
public:
    std::function<void()> whileOpen;
    int ShowBox(vcl::DialogBox& box) override
    {
        if (whileOpen) whileOpen();
        return ScriptedDialogs::ShowBox(box);
    }
};

inline std::vector<AnsiString> ShownTabs(const TTfrmVarianceCount& f)
{
    std::vector<AnsiString> tabs;
    for (int i = 0; i < f.PageControl1->PageCount(); ++i)
        if (f.PageControl1->Pages(i)->TabVisible())
            tabs.push_back(f.PageControl1->Pages(i)->Caption());
    return tabs;
}

}  // namespace kvtest
