#include "platform/registry/RegFile.h"

#include "platform/registry/Registry.h"
#include "platform/registry/StoreTree.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace registry {

using detail::Node;
using detail::Tree;

namespace {

constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";
constexpr const char* kHeader4 = "REGEDIT4";
constexpr size_t kHexBreak = 77;  // regedit ends a hex line with ",\" once it reaches this

const char kHexDigits[] = "0123456789abcdef";

// "HKEY_CURRENT_USER\Software\Orvo" into its root and the names below it; the reason when it
// is not a key the store can hold.
const char* ParseKeyName(std::string_view full, int& root, std::vector<std::string_view>& names)
{
    size_t cut = full.find('\\');
    root = detail::RootFromName(full.substr(0, cut));
    names.clear();
    if (root < 0) return "not a key of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE";
    if (cut != std::string_view::npos && !detail::SplitKeyPath(full.substr(cut + 1), names)) {
        return "a key name in the path is empty or too long";
    }
    return nullptr;
}

// ---- export ----

std::string Quoted(const std::string& s) { return "\"" + BackslashEscaped(s) + "\""; }

void AppendHex(std::string& text, const std::string& head, uint32_t type, const std::string& data)
{
    std::string line = head;
    if (type == REG_BINARY) {
        line += "hex:";
    } else {
        std::ostringstream t;
        t << "hex(" << std::hex << type << "):";
        line += t.str();
    }
    size_t column = line.size();
    for (size_t i = 0; i < data.size(); ++i) {
        auto b = static_cast<unsigned char>(data[i]);
        line += kHexDigits[b >> 4];
        line += kHexDigits[b & 15];
        if (i + 1 == data.size()) break;
        line += ',';
        column += 3;
        if (column >= kHexBreak) {
            line += "\\\r\n  ";
            column = 2;
        }
    }
    text += line;
    text += "\r\n";
}

void AppendValue(std::string& text, const detail::Value& v)
{
    std::string head = v.name.empty() ? "@=" : Quoted(v.name) + "=";
    if (v.type == REG_DWORD && v.data.size() == 4) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", unsigned(detail::DwordOf(v.data)));
        text += head + buf + "\r\n";
    } else if (v.type == REG_SZ && v.data.find_first_of("\r\n") == std::string::npos) {
        text += head + Quoted(v.data) + "\r\n";
    } else if (v.type == REG_SZ) {
        // A line break inside quotes would end the line; regedit's hex(1) form carries it.
        AppendHex(text, head, REG_SZ, detail::Utf16LeBytes(rtl::Cp1252ToUtf16(v.data) + u'\0'));
    } else {
        AppendHex(text, head, v.type, v.data);
    }
}

void AppendKey(std::string& text, const Node& node)
{
    text += '[';
    text += detail::RootName(node.root);
    if (!node.path.empty()) text += "\\" + node.path;
    text += "]\r\n";
    for (const detail::Value* v : node.ValuesInOrder()) AppendValue(text, *v);
    text += "\r\n";
    for (const auto& [fold, child] : node.children) AppendKey(text, *child);
}

// ---- import ----

struct Op {
    enum Kind { kOpenKey, kDeleteKey, kSetValue, kDeleteValue };
    Kind kind = kOpenKey;
    int root = 0;
    std::vector<std::string> names;
    std::string name;
    uint32_t type = 0;
    std::string data;
};

struct ParseError {
    size_t line;
    std::string what;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s)
{
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexNumber(std::string_view s, uint32_t& v)
{
    if (s.empty() || s.size() > 8) return false;
    v = 0;
    for (char c : s) {
        int h = HexValue(c);
        if (h < 0) return false;
        v = v << 4 | uint32_t(h);
    }
    return true;
}

// A quoted text from s[0] == '"'; s is left after the closing quote.
bool ParseQuoted(std::string_view& s, std::string& out)
{
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            switch (n) {
                case '\\':
                    out += '\\';
                    break;
                case '"':
                    out += '"';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                default:
                    out += '\\';
                    out += n;
            }
            continue;
        }
        out += c;
    }
    return false;
}

class Parser {
public:
    Parser(std::vector<std::string> lines, bool unicode)
        : lines_(std::move(lines)), unicode_(unicode)
    {
    }

    std::vector<Op> Run()
    {
        bool inKey = false, skipping = false;
        for (i_ = 1; i_ < lines_.size(); ++i_) {
            std::string_view line = TrimLeft(lines_[i_]);
            if (line.empty() || line[0] == ';') continue;
            if (line[0] == '[') {
                KeyLine(TrimRight(line), inKey, skipping);
            } else if (line[0] == '"' || line[0] == '@') {
                if (!inKey && !skipping) Fail("a value before any key");
                Op op = ValueLine(line);
                if (!skipping) ops_.push_back(std::move(op));  // values of a deleted key: ignored
            } else {
                Fail("neither a key nor a value");
            }
        }
        return std::move(ops_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) { throw ParseError{i_ + 1, what}; }

    void KeyLine(std::string_view line, bool& inKey, bool& skipping)
    {
        if (line.size() < 2 || line.back() != ']') Fail("a key line must end with ']'");
        std::string_view inner = line.substr(1, line.size() - 2);
        bool remove = !inner.empty() && inner[0] == '-';
        if (remove) inner.remove_prefix(1);
        Op op;
        op.kind = remove ? Op::kDeleteKey : Op::kOpenKey;
        std::vector<std::string_view> names;
        if (const char* why = ParseKeyName(inner, op.root, names)) Fail(why);
        if (remove && names.empty()) Fail("a root key cannot be deleted");
        op.names.assign(names.begin(), names.end());
        ops_.push_back(std::move(op));
        inKey = !remove;
        skipping = remove;
    }

    Op ValueLine(std::string_view line)
    {
        Op op;
        op.kind = Op::kSetValue;
        if (line[0] == '@') {
            line.remove_prefix(1);
        } else if (!ParseQuoted(line, op.name)) {
            Fail("the value name has no closing quote");
        }
        if (op.name.size() > detail::kMaxValueName || op.name.find('\0') != std::string::npos) {
            Fail("the value name is not allowed");
        }
        line = TrimLeft(line);
        if (line.empty() || line[0] != '=') Fail("'=' expected after the value name");
        std::string_view data = TrimRight(TrimLeft(line.substr(1)));
        std::string joined;
        if (data.substr(0, 3) == "hex") {
            joined = std::string(data);
            while (!joined.empty() && joined.back() == '\\' && i_ + 1 < lines_.size()) {
                joined.pop_back();
                joined += TrimRight(TrimLeft(lines_[++i_]));
            }
            data = joined;
        }
        if (data == "-") {
            op.kind = Op::kDeleteValue;
        } else if (!data.empty() && data[0] == '"') {
            if (!ParseQuoted(data, op.data)) Fail("the text has no closing quote");
            if (!TrimLeft(data).empty()) Fail("unexpected characters after the text");
            // The store's text ends at a NUL: the rest would be lost without a word.
            if (op.data.find('\0') != std::string::npos) Fail("the text holds a NUL character");
            op.type = REG_SZ;
        } else if (data.substr(0, 6) == "dword:") {
            uint32_t v;
            if (!ParseHexNumber(data.substr(6), v)) Fail("a dword needs one to eight hex digits");
            op.type = REG_DWORD;
            op.data = detail::DwordBytes(v);
        } else if (data.substr(0, 3) == "hex") {
            Hex(data.substr(3), op);
        } else {
            Fail("unknown kind of value");
        }
        return op;
    }

    void Hex(std::string_view s, Op& op)
    {
        op.type = REG_BINARY;
        if (!s.empty() && s[0] == '(') {
            size_t close = s.find(')');
            if (close == std::string_view::npos ||
                !ParseHexNumber(s.substr(1, close - 1), op.type)) {
                Fail("a hex type needs its number in brackets");
            }
            s.remove_prefix(close + 1);
        }
        if (s.empty() || s[0] != ':') Fail("':' expected after hex");
        s.remove_prefix(1);
        s = TrimLeft(s);
        while (!s.empty()) {
            size_t comma = s.find(',');
            std::string_view item = TrimRight(TrimLeft(s.substr(0, comma)));
            uint32_t b;
            if (item.size() > 2 || !ParseHexNumber(item, b)) Fail("bad hex byte");
            op.data += char(b);
            if (comma == std::string_view::npos) break;
            s = TrimLeft(s.substr(comma + 1));
        }
        // String types are UTF-16LE in a Version 5 file and 8-bit in REGEDIT4; the store keeps
        // REG_SZ as 8-bit text and the others as Windows keeps them, UTF-16LE.
        if (op.type == REG_SZ) {
            std::string text = unicode_ ? detail::Utf16LeToAnsi(op.data, false) : op.data;
            op.data = text.substr(0, text.find('\0'));
        } else if (!unicode_ && (op.type == REG_EXPAND_SZ || op.type == REG_MULTI_SZ)) {
            op.data = detail::Utf16LeBytes(rtl::Cp1252ToUtf16(op.data));
        }
    }

    std::vector<std::string> lines_;
    bool unicode_;
    size_t i_ = 0;
    std::vector<Op> ops_;
};

std::vector<Op> Parse(const std::string& bytes)
{
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        if (bytes.size() % 2) throw ParseError{0, "the UTF-16 text has an odd number of bytes"};
        text = detail::Utf16LeToAnsi(std::string_view(bytes).substr(2), false);
    } else {
        text = bytes;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string_view header = TrimRight(lines[0]);
    bool unicode = header == kHeader5;
    if (!unicode && header != kHeader4) throw ParseError{1, "not a registry file"};
    return Parser(std::move(lines), unicode).Run();
}

void Apply(const std::vector<Op>& ops)
{
    detail::WriteLock lock;
    Tree& tree = lock.tree();
    std::shared_ptr<Node> key;
    std::vector<std::string_view> names;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::kOpenKey:
                names.assign(op.names.begin(), op.names.end());
                key = tree.Create(tree.Root(op.root), names);
                break;
            case Op::kDeleteKey: {
                names.assign(op.names.begin(), op.names.end());
                if (auto node = Tree::Find(tree.Root(op.root), names)) tree.Remove(*node);
                key.reset();
                break;
            }
            case Op::kSetValue:
                if (key && !key->deleted) tree.Put(*key, op.name, op.type, op.data);
                break;
            case Op::kDeleteValue:
                if (key && !key->deleted) tree.Erase(*key, op.name);
                break;
        }
    }
}

void Import(const std::string& bytes, const std::string& source)
{
    std::vector<Op> ops;
    try {
        ops = Parse(bytes);
    } catch (const ParseError& e) {
        std::string where = source.empty() ? "registry file" : source;
        if (e.line) where += ", line " + std::to_string(e.line);
        throw ERegistryException(where + ": " + e.what);
    }
    Apply(ops);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The file's operations, each key line checked to be `keyName` or below it.
std::vector<Op> ParseUnder(const std::string& bytes, const AnsiString& keyName)
{
    int root;
    std::vector<std::string_view> names;
    if (ParseKeyName(keyName, root, names))
        throw ERegistryException("Invalid registry key name " + keyName);
    std::vector<Op> ops;
    try {
        ops = Parse(bytes);
    } catch (const ParseError& e) {
        throw ERegistryException("registry file, line " + std::to_string(e.line) + ": " + e.what);
    }
    for (const Op& op : ops) {
        if (op.kind != Op::kOpenKey && op.kind != Op::kDeleteKey) continue;
        bool inside = op.root == root && op.names.size() >= names.size();
        for (size_t i = 0; inside && i < names.size(); ++i)
            inside = SameName(op.names[i], names[i]);
        if (!inside) throw ERegistryException("The registry file names a key outside " + keyName);
    }
    return ops;
}

[[noreturn]] void WriteFailed(const std::string& file, int err)
{
    throw ERegistryException("Cannot write " + file + ": " + std::strerror(err));
}

}  // namespace

std::string ExportRegText(const AnsiString& keyName)
{
    int root;
    std::vector<std::string_view> names;
    if (ParseKeyName(keyName, root, names)) {
        throw ERegistryException("Invalid registry key name " + keyName);
    }
    std::string text = std::string(kHeader5) + "\r\n\r\n";
    {
        Tree& tree = Tree::Get();
        std::lock_guard lock(tree.mutex);
        std::shared_ptr<Node> node = Tree::Find(tree.Root(root), names);
        if (!node) throw ERegistryException("The registry key " + keyName + " does not exist");
        AppendKey(text, *node);
    }
    return "\xFF\xFE" + detail::Utf16LeBytes(rtl::Cp1252ToUtf16(text));
}

void CheckRegTextUnder(const std::string& bytes, const AnsiString& keyName)
{
    ParseUnder(bytes, keyName);
}

void ImportRegTextUnder(const std::string& bytes, const AnsiString& keyName)
{
    Apply(ParseUnder(bytes, keyName));
}

void ExportRegFile(const AnsiString& keyName, const std::string& fileName)
{
    std::string bytes = ExportRegText(keyName);
    static std::atomic<unsigned> counter{0};
    std::string temp =
        fileName + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) WriteFailed(fileName, errno);
    size_t done = 0;
    int err = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), fileName.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        WriteFailed(fileName, err);
    }
    std::filesystem::path dir = std::filesystem::path(fileName).parent_path();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);  // the rename itself on disk; a failure here loses nothing already written
        ::close(dfd);
    }
}

void ImportRegText(const std::string& bytes) { Import(bytes, ""); }

void ImportRegFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        throw ERegistryException("Cannot read " + fileName + ": " + std::strerror(errno));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ERegistryException("Cannot read " + fileName);
    Import(bytes, fileName);
}

}  // namespace registry
