// The rich edit's RTF reader, which loads a saved count report back for its reprint (a file any
// program may have written): any bytes load without a crash, and what loaded saves and loads
// back to the same lines.
#include "platform/vcl/ComCtrls.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kvfuzz::EnterHome();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);  // the rich edit is a widget
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string rtf = kvfuzz::Text(data, size);
    vcl::TRichEdit edit(nullptr);
    auto lines = [&] {
        AnsiString all;
        for (int i = 0; i < edit.Lines()->Count(); ++i) all += edit.Lines()->Get(i) + "\n";
        return all;
    };
    edit.setRtfText(rtf);
    const AnsiString first = lines();
    edit.setRtfText(edit.RtfText());
    kvfuzz::Check(lines() == first, "the saved lines read back otherwise", first);
    return 0;
}
