#include "core/ShowException.h"

#include "core/Exception.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

void ShowException(const AnsiString& message)
{
    AnsiString text = message;
    if (!text.empty() && text.back() != '.') text += ".";
    vcl::Dialogs::MessageBox(text, vcl::Application->Title(), vcl::MB_OK | vcl::MB_ICONERROR);
}

AnsiString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const EException& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}
