#include "platform/db/ParadoxFile.h"

#include "platform/db/Pxlib.h"

#include "platform/rtl/Encoding.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace db::detail {
namespace {

// Days from 0001-01-01 (day 1 of Paradox dates) to 1899-12-30 (day 0 of TDateTime).
constexpr double kParadoxDateShift = 693594;
constexpr double kMsPerDay = 86400000.0;

// The fixed part of a data file's header (all numbers little-endian).
constexpr size_t kRecordSize = 0x00;              // u16
constexpr size_t kHeaderSize = 0x02;              // u16
constexpr size_t kFileType = 0x04;                // u8
constexpr size_t kMaxTableSize = 0x05;            // u8, the block size in KiB
constexpr size_t kNumRecords = 0x06;              // u32
constexpr size_t kFileBlocks = 0x0C;              // u16, blocks in the file
constexpr size_t kFirstBlock = 0x0E;              // u16, first block of the chain, 0 when none
constexpr size_t kNumFields = 0x21;               // u16
constexpr size_t kEncryption1 = 0x25;             // u32
constexpr size_t kFileVersion = 0x39;             // u8: 3 and 4 for 3.x, 5 and up for 4.x to 7.x
constexpr size_t kEncryption2 = 0x5C;             // u32, 4.x and later
constexpr size_t kFieldsOld = 0x58;               // field types and sizes, 3.x
constexpr size_t kFieldsNew = 0x78;               // field types and sizes, 4.x and later
constexpr uint32_t kSeeEncryption2 = 0xFF00FF00;  // encryption 1 of 4.x files that use field 2
constexpr size_t kBlockHead = 6;  // next block u16, previous block u16, last record i16

// How many lossy fields are told one by one before the rest are only counted.
constexpr size_t kNoticesTold = 10;

unsigned U8(std::string_view b, size_t at) { return static_cast<unsigned char>(b[at]); }
unsigned U16(std::string_view b, size_t at) { return U8(b, at) | U8(b, at + 1) << 8; }
uint32_t U32(std::string_view b, size_t at)
{
    return uint32_t(U16(b, at)) | uint32_t(U16(b, at + 2)) << 16;
}

[[noreturn]] void Damaged(const std::string& why) { throw EDatabaseError(why); }

// The header's sizes, checked against each other and against the file.
struct Layout {
    int recordSize = 0;
    int headerSize = 0;
    int64_t blockSize = 0;
    int64_t fileBlocks = 0;
    int64_t numRecords = 0;
    int numFields = 0;
    size_t fieldInfo = 0;
    bool extended = false;  // 4.x and later: the header names the code page
};

// The first bytes of the header: enough to know how much of the file the table takes.
Layout SizesOf(std::string_view b, int64_t fileSize)
{
    if (b.size() < kFieldsOld) Damaged("the file is too short to be a Paradox table");
    const unsigned type = U8(b, kFileType);
    if (type != pxfFileTypIndexDB && type != pxfFileTypNonIndexDB) {
        Damaged("not a Paradox data table");
    }
    Layout l;
    l.recordSize = int(U16(b, kRecordSize));
    l.headerSize = int(U16(b, kHeaderSize));
    l.blockSize = int64_t(U8(b, kMaxTableSize)) * 1024;
    l.fileBlocks = U16(b, kFileBlocks);
    l.numRecords = U32(b, kNumRecords);
    if (l.recordSize == 0) Damaged("the header gives a record size of 0");
    if (l.blockSize == 0 || l.blockSize > 32 * 1024) {
        Damaged("the header gives no valid block size");
    }
    if (l.recordSize + int64_t(kBlockHead) > l.blockSize) {
        Damaged("a record is larger than a data block");
    }
    if (l.headerSize > fileSize) {
        Damaged("the file (" + std::to_string(fileSize) + " bytes) is shorter than its header (" +
                std::to_string(l.headerSize) + " bytes)");
    }
    if (l.headerSize + l.fileBlocks * l.blockSize > fileSize) {
        Damaged("the file is shorter than its header says (damaged or still being copied)");
    }
    return l;
}

// The whole structure pxlib relies on; `b` holds the header and every data block.
Layout CheckStructure(std::string_view b)
{
    Layout l = SizesOf(b, int64_t(b.size()));
    const unsigned version = U8(b, kFileVersion);
    if (version < 3 || version > 12) {
        Damaged("unknown Paradox file version " + std::to_string(version));
    }
    l.extended = version >= 5;
    l.fieldInfo = l.extended ? kFieldsNew : kFieldsOld;
    uint32_t encryption = U32(b, kEncryption1);
    if (l.extended && size_t(l.headerSize) >= kFieldsNew && encryption == kSeeEncryption2) {
        encryption = U32(b, kEncryption2);
    }
    if (encryption != 0) Damaged("the table is password-protected");
    l.numFields = int(U16(b, kNumFields));
    if (l.numFields == 0) Damaged("the header lists no fields");
    if (l.fieldInfo + size_t(l.numFields) * 2 > size_t(l.headerSize)) {
        Damaged("the field list does not fit in the header");
    }
    int64_t sum = 0;
    for (int i = 0; i < l.numFields; ++i) {
        const unsigned length = U8(b, l.fieldInfo + size_t(i) * 2 + 1);
        if (length == 0) Damaged("field " + std::to_string(i + 1) + " has a length of 0");
        sum += length;
    }
    if (sum != l.recordSize) Damaged("the fields' lengths do not add up to the record size");

    // The chain of data blocks, as pxlib walks it: each block once, each inside the file.
    const int64_t perBlock = (l.blockSize - int64_t(kBlockHead)) / l.recordSize;
    std::vector<bool> seen(size_t(l.fileBlocks) + 1, false);
    int64_t records = 0;
    for (unsigned block = U16(b, kFirstBlock); block != 0;) {
        if (block > l.fileBlocks) {
            Damaged("the chain of data blocks points outside the file (block " +
                    std::to_string(block) + " of " + std::to_string(l.fileBlocks) + ")");
        }
        if (seen[block]) {
            Damaged("the chain of data blocks runs in a loop (block " + std::to_string(block) +
                    ")");
        }
        seen[block] = true;
        const size_t at = size_t(l.headerSize + (int64_t(block) - 1) * l.blockSize);
        const int lastRecord = int16_t(U16(b, at + 4));
        if (lastRecord >= 0) {
            if (lastRecord % l.recordSize != 0 || lastRecord / l.recordSize + 1 > perBlock) {
                Damaged("data block " + std::to_string(block) +
                        " claims more records than it holds");
            }
            records += lastRecord / l.recordSize + 1;
        }
        block = U16(b, at);
    }
    if (records != l.numRecords) {
        Damaged("the header counts " + std::to_string(l.numRecords) +
                " records, its data blocks hold " + std::to_string(records));
    }
    return l;
}

// Text from the file's code page into 1252; characters 1252 lacks (and bytes that are no
// character of the file's code page) become '?'.
class CodePage {
public:
    explicit CodePage(unsigned codePage)
    {
        if (codePage == 0 || codePage == 1252) return;
        cd_ = iconv_open("UTF-16LE", ("CP" + std::to_string(codePage)).c_str());
        if (cd_ == iconv_t(-1)) {
            Damaged("the file's code page " + std::to_string(codePage) + " is not known here");
        }
    }
    ~CodePage()
    {
        if (cd_ != iconv_t(-1)) iconv_close(cd_);
    }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    // False when a character was replaced.
    bool To1252(std::string& text) const
    {
        if (cd_ == iconv_t(-1)) return true;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::u16string wide(text.size() * 2 + 4, u'\0');
        char* in = text.data();
        size_t inLeft = text.size();
        char* out = reinterpret_cast<char*>(wide.data());
        size_t outLeft = wide.size() * sizeof(char16_t);
        size_t marks = 0;  // units that stand for a byte that is no character
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
            if (errno == E2BIG || outLeft < sizeof(char16_t)) break;
            // A byte that starts no character (or an incomplete one at the end): one mark.
            const char16_t mark = 0xFFFD;
            std::memcpy(out, &mark, sizeof mark);
            out += sizeof mark;
            outLeft -= sizeof mark;
            ++marks;
            ++in;
            --inLeft;
        }
        wide.resize(size_t(out - reinterpret_cast<char*>(wide.data())) / sizeof(char16_t));
        text = rtl::Utf16ToCp1252(wide);
        const auto asked = std::count(wide.begin(), wide.end(), u'?');
        return marks == 0 && std::count(text.begin(), text.end(), '?') == asked;
    }

private:
    iconv_t cd_ = iconv_t(-1);
};

// pxlib reads a number field into a value of the type's size whatever length it is given: a
// number field of another length is damage, not data.
bool LengthFits(int pxType, int length)
{
    switch (pxType) {
        case pxfAlpha:
            return length >= 1 && length <= 255;
        case pxfLogical:
            return length == 1;
        case pxfShort:
            return length == 2;
        case pxfLong:
        case pxfAutoInc:
        case pxfDate:
        case pxfTime:
            return length == 4;
        case pxfNumber:
        case pxfCurrency:
        case pxfTimestamp:
            return length == 8;
        default:
            return length > 0;
    }
}

TFieldType MapType(int pxType)
{
    switch (pxType) {
        case pxfAlpha:
            return ftString;
        case pxfShort:
            return ftSmallint;
        case pxfLong:
            return ftInteger;
        case pxfAutoInc:
            return ftAutoInc;
        case pxfNumber:
        case pxfCurrency:
            return ftFloat;
        case pxfLogical:
            return ftBoolean;
        case pxfDate:
            return ftDate;
        case pxfTime:
            return ftTime;
        case pxfTimestamp:
            return ftDateTime;
        default:
            return ftUnknown;
    }
}

// One field of a raw record. A field whose bytes are all zero is blank; pxlib's own record
// reader does not tell blank integers, times and timestamps from values, so the bytes decide.
// `lossy` is set when text lost a character to the code page.
bool DecodeField(pxdoc_t* doc, const ParadoxField& f, const CodePage& codePage, char* data,
                 Variant& out, bool& lossy)
{
    out = Variant();
    bool blank = true;
    for (int i = 0; i < f.length && blank; ++i) blank = data[i] == 0;
    if (blank || f.fieldType == ftUnknown) return true;
    switch (f.type) {
        case pxfAlpha: {
            char* text = nullptr;
            int rc = PX_get_data_alpha(doc, data, f.length, &text);
            if (rc < 0) return false;
            if (text) {
                AnsiString value(text);
                doc->free(doc, text);
                lossy = !codePage.To1252(value);
                out = Variant(std::move(value));
            }
            return true;
        }
        case pxfShort: {
            short v = 0;
            if (PX_get_data_short(doc, data, f.length, &v) < 0) return false;
            out = Variant(int(v));
            return true;
        }
        case pxfLong:
        case pxfAutoInc:
        case pxfDate:
        case pxfTime: {
            long v = 0;
            if (PX_get_data_long(doc, data, f.length, &v) < 0) return false;
            if (f.type == pxfDate) {
                out = Variant(double(v) - kParadoxDateShift);
            } else if (f.type == pxfTime) {
                out = Variant(double(v) / kMsPerDay);
            } else {
                out = Variant(static_cast<long long>(v));
            }
            return true;
        }
        case pxfLogical: {
            char v = 0;
            if (PX_get_data_byte(doc, data, f.length, &v) < 0) return false;
            out = Variant(v != 0);
            return true;
        }
        case pxfNumber:
        case pxfCurrency:
        case pxfTimestamp: {
            double v = 0;
            if (PX_get_data_double(doc, data, f.length, &v) < 0) return false;
            out = Variant(f.type == pxfTimestamp ? v / kMsPerDay - kParadoxDateShift : v);
            return true;
        }
        default:
            return true;
    }
}

struct Errors {
    std::string first;
};

void OnPxError(pxdoc_t*, int level, const char* msg, void* data)
{
    auto* e = static_cast<Errors*>(data);
    if (level == PX_Warning || !e->first.empty()) return;
    e->first = msg ? msg : "unknown error";
}

// pxlib on checked bytes, read from memory so that it sees exactly what was checked.
ParadoxTable Decode(std::string_view bytes, const Layout& layout)
{
    static std::once_flag boot;
    std::call_once(boot, [] { PX_boot(); });

    Errors errors;
    pxdoc_t* doc = PX_new3(OnPxError, nullptr, nullptr, nullptr, &errors);
    if (!doc) Damaged("out of memory");
    FILE* fp = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    struct Closer {
        pxdoc_t* d;
        FILE* fp;
        bool open = false;
        ~Closer()
        {
            if (open) PX_close(d);
            PX_delete(d);
            if (fp) std::fclose(fp);
        }
    } closer{doc, fp};
    if (!fp) Damaged("out of memory");

    PX_set_parameter(doc, "warning", "false");
    if (PX_open_fp(doc, fp) < 0) {
        Damaged(errors.first.empty() ? "not a Paradox table" : errors.first);
    }
    closer.open = true;
    pxhead_t* head = doc->px_head;
    const int nfields = PX_get_num_fields(doc);
    const int nrecords = PX_get_num_records(doc);
    if (!head || nfields != layout.numFields || nrecords < 0 || nrecords > layout.numRecords ||
        PX_get_recordsize(doc) != layout.recordSize) {
        Damaged("the header cannot be read");
    }
    ParadoxTable table;
    int recordSize = 0;
    for (int i = 0; i < nfields; ++i) {
        pxfield_t* f = PX_get_field(doc, i);
        if (!f) Damaged("damaged field list");
        ParadoxField pf;
        pf.name = f->px_fname ? f->px_fname : "";
        pf.type = f->px_ftype;
        pf.length = f->px_flen;
        pf.fieldType = MapType(pf.type);
        recordSize += pf.length;
        if (pf.name.empty() || pf.length <= 0) Damaged("damaged field list");
        if (!LengthFits(pf.type, pf.length)) {
            Damaged("field '" + pf.name + "' has a length of " + std::to_string(pf.length) +
                    ", which its type cannot have");
        }
        table.fields.push_back(pf);
    }
    if (recordSize != layout.recordSize) Damaged("damaged field list");
    table.keyFields = head->px_filetype == pxfFileTypIndexDB ? head->px_primarykeyfields : 0;
    if (table.keyFields < 0 || table.keyFields > nfields) table.keyFields = 0;
    // A 3.x header names no code page: its text is taken as it is, as the program's own.
    const CodePage codePage(layout.extended ? unsigned(head->px_doscodepage) : 0);
    errors.first.clear();

    size_t lossyFields = 0;
    std::vector<char> raw(static_cast<size_t>(recordSize));
    for (int r = 0; r < nrecords; ++r) {
        if (!PX_get_record(doc, r, raw.data())) {
            Damaged("record " + std::to_string(r + 1) + " cannot be read" +
                    (errors.first.empty() ? "" : ": " + errors.first));
        }
        std::vector<Variant> row(static_cast<size_t>(nfields));
        char* p = raw.data();
        for (int i = 0; i < nfields; ++i) {
            const ParadoxField& f = table.fields[size_t(i)];
            bool lossy = false;
            if (!DecodeField(doc, f, codePage, p, row[size_t(i)], lossy)) {
                Damaged("record " + std::to_string(r + 1) + ", field '" + f.name +
                        "' cannot be read");
            }
            if (lossy && ++lossyFields <= kNoticesTold) {
                table.notices.push_back("record " + std::to_string(r + 1) + ", field '" + f.name +
                                        "': a character the program's code page lacks became '?'");
            }
            p += f.length;
        }
        table.rows.push_back(std::move(row));
    }
    if (lossyFields > kNoticesTold) {
        table.notices.push_back(std::to_string(lossyFields - kNoticesTold) +
                                " more fields the same way");
    }
    if (!errors.first.empty()) Damaged(errors.first);
    return table;
}

std::string ErrorText(int error) { return std::strerror(error); }

}  // namespace

ParadoxTable ParseParadoxTable(std::string_view bytes)
{
    const Layout layout = CheckStructure(bytes);
    return Decode(bytes, layout);
}

ParadoxTable ReadParadoxFile(const std::string& path)
{
    // Without blocking: a pipe or device under a table's name must not hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) Damaged("the file cannot be read: " + ErrorText(errno));
    struct Fd {
        int fd;
        ~Fd() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) Damaged("the file cannot be read: " + ErrorText(errno));
    if (!S_ISREG(info.st_mode)) Damaged("it is not a file");
    // Only the part the header describes is read: a file's size bounds what it costs.
    auto readAt = [&](std::string& into, size_t size) {
        into.resize(size);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, into.data() + done, size - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) Damaged("the file cannot be read: " + ErrorText(errno));
            if (n == 0) break;
            done += size_t(n);
        }
        into.resize(done);
    };
    std::string bytes;
    readAt(bytes, std::min<size_t>(size_t(info.st_size), kFieldsOld));
    const Layout sizes = SizesOf(bytes, int64_t(info.st_size));
    readAt(bytes, size_t(sizes.headerSize + sizes.fileBlocks * sizes.blockSize));
    return ParseParadoxTable(bytes);
}

}  // namespace db::detail
