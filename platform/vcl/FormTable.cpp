#include "platform/vcl/FormTable.h"

#include "platform/vcl/Design.h"
#include "platform/vcl/Forms.h"

namespace vcl {
namespace {

const char* BorderStyleName(TFormBorderStyle style)
{
    switch (style) {
        case bsNone:
            return "bsNone";
        case bsSingle:
            return "bsSingle";
        case bsSizeable:
            return "bsSizeable";
        case bsDialog:
            return "bsDialog";
        case bsToolWindow:
            return "bsToolWindow";
        case bsSizeToolWin:
            return "bsSizeToolWin";
    }
    return "?";
}

AnsiString IconNames(TBorderIcons icons)
{
    static const struct {
        TBorderIcons icon;
        const char* name;
    } names[] = {{biSystemMenu, "biSystemMenu"},
                 {biMinimize, "biMinimize"},
                 {biMaximize, "biMaximize"},
                 {biHelp, "biHelp"}};
    AnsiString out;
    for (const auto& n : names) {
        if (!(icons & n.icon)) continue;
        if (!out.empty()) out += ",";
        out += n.name;
    }
    return out.empty() ? AnsiString("none") : out;
}

// Quotes and backslashes escaped, line breaks written \r and \n, so a field stays on its line.
AnsiString Quoted(const AnsiString& text)
{
    AnsiString out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

AnsiString FontText(const TControl& control)
{
    const TFont* f = control.Font();
    AnsiString out = " font=" + Quoted(f->Name()) + "," + std::to_string(f->Height());
    const TFontStyles style = f->Style();
    if (style & fsBold) out += ",bold";
    if (style & fsItalic) out += ",italic";
    if (style & fsUnderline) out += ",underline";
    if (style & fsStrikeOut) out += ",strikeout";
    return out;
}

AnsiString Geometry(const TControl& c)
{
    return " " + std::to_string(c.Left()) + "," + std::to_string(c.Top()) + " " +
           std::to_string(c.Width()) + "x" + std::to_string(c.Height());
}

AnsiString StateText(const TControl& c)
{
    AnsiString out;
    if (!c.Hint().empty()) out += " hint=" + Quoted(c.Hint());
    if (!c.ParentFont()) out += FontText(c);
    if (auto* w = dynamic_cast<const TWinControl*>(&c); w && w->TabStop() && w->Parent()) {
        out += " tab=" + std::to_string(w->TabOrder());
    }
    if (!c.Visible()) out += " hidden";
    if (!c.Enabled()) out += " disabled";
    return out;
}

void AddControls(const TWinControl& parent, std::vector<AnsiString>& lines)
{
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl& c = *parent.Controls(i);
        lines.push_back(design::KindName(c) + " " + c.Name() + " in " + parent.Name() +
                        Geometry(c) + " " + Quoted(c.Caption()) + StateText(c));
        if (auto* w = dynamic_cast<const TWinControl*>(&c)) AddControls(*w, lines);
    }
}

}  // namespace

std::vector<AnsiString> FormTable(const TForm& form)
{
    std::vector<AnsiString> lines;
    lines.push_back(design::KindName(form) + " " + form.Name() + " " + Quoted(form.Caption()) +
                    Geometry(form) + " border=" + BorderStyleName(form.BorderStyle()) +
                    " icons=" + IconNames(form.BorderIcons()) + StateText(form));
    AddControls(form, lines);
    for (int i = 0; i < form.ComponentCount(); ++i) {
        const TComponent* c = form.Components(i);
        if (dynamic_cast<const TControl*>(c)) continue;
        lines.push_back(design::KindName(*c) + " " + c->Name());
    }
    return lines;
}

AnsiString DumpForm(const TForm& form)
{
    AnsiString out;
    for (const AnsiString& line : FormTable(form)) out += line + "\n";
    return out;
}

}  // namespace vcl
