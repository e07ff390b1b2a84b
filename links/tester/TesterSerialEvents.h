#pragma once
// The serial testers' events both builds' tester forms take alike: the plain results of testers
// 1 and 3, the four RS232 results, and the reel and detape reports of testers 1 and 2. A form of
// class F has the links Tester1 to Tester6 and the handlers named here.
#include <functional>

namespace testerform {

template <class F>
void BindSerialResults(F& form)
{
    using namespace std::placeholders;
    form.Tester1->OnBinResult = std::bind(&F::Tester1BinResult, &form, _1, _2, _3);
    form.Tester3->OnBinResult = std::bind(&F::Tester3BinResult, &form, _1, _2, _3);
    form.Tester1->OnRS232BinResult =
        std::bind(&F::Tester1RS232BinResultV2, &form, _1, _2, _3, _4, _5);
    form.Tester3->OnRS232BinResult =
        std::bind(&F::Tester3RS232BinResult, &form, _1, _2, _3, _4, _5);
    form.Tester5->OnRS232BinResult =
        std::bind(&F::Tester5RS232BinResult, &form, _1, _2, _3, _4, _5);
    form.Tester6->OnRS232BinResult =
        std::bind(&F::Tester6RS232BinResult, &form, _1, _2, _3, _4, _5);
}

template <class F>
void BindReelReports(F& form)
{
    using namespace std::placeholders;
    form.Tester1->OnTapeReelData = std::bind(&F::Tester1TapeReelData, &form, _1, _2, _3, _4);
    form.Tester2->OnTapeReelData = std::bind(&F::Tester2TapeReelData, &form, _1, _2, _3, _4);
    form.Tester1->OnDetapeTapeReelData =
        std::bind(&F::Tester1DetapeTapeReelData, &form, _1, _2, _3, _4);
    form.Tester1->OnDetapeReelData = std::bind(&F::Tester1DetapeReelData, &form, _1, _2, _3, _4);
}

}  // namespace testerform
