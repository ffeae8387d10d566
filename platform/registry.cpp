/*
 * Loads a key's text file into a RegKey record, serves queries and changes from that copy, and
 * writes the whole record back when it is closed. regOpenKey and regCreateKey share one read path
 * and differ in how they treat a missing or bad file: the first gives no key, the second starts an
 * empty one. Setters only change the record and mark it dirty, so nothing reaches disk before
 * regCloseKey, which also frees the record. Two path sets live as long as the process: files
 * already reported to the user, and files that parsed but whose reader refused a value.
 */
#include "platform/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <libintl.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/output.h"

namespace {

struct RegValue {
    std::string name;
    u32 type;
    std::string data; // raw bytes: string text, or 4 little-endian bytes
};

// A key file bigger than this is not one of ours.
const long maxKeyFileSize = 1 << 20;

RegWriteFunction writeFunction = nullptr;

ssize_t writeAll(int fd, const char *buf, size_t len)
{
    while (len > 0) {
        ssize_t n = writeFunction ? writeFunction(fd, buf, len) : write(fd, buf, len);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure: retrying a writer that takes nothing would loop for ever. A
        // short count is normal and the loop sends the rest.
        if (n <= 0)
            return -1;
        buf += n;
        len -= (size_t)n;
    }
    return 0;
}

// --- text form -------------------------------------------------------------
// [Software\Vorna]
// "Bios"="HLE"
// "Cpu"=dword:00000001

void appendQuoted(std::string &out, const std::string &s)
{
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c == '\n') {
            // A raw newline would split the entry, because readKeyFile cuts the file at each one.
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += (char)c;
        }
    }
    out += '"';
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses a quoted text at line[pos]; pos ends past the closing quote.
bool parseQuoted(const std::string &line, size_t &pos, std::string &out)
{
    if (pos >= line.size() || line[pos] != '"')
        return false;
    pos++;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= line.size())
            return false;
        char e = line[pos++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 'x') {
            if (pos + 2 > line.size())
                return false;
            int hi = hexDigit(line[pos]), lo = hexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0)
                return false;
            out += (char)(hi * 16 + lo);
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

bool sameName(const std::string &a, const char *b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool parseValueLine(const std::string &line, RegValue &v)
{
    size_t pos = 0;
    // sameName compares C strings, so a name with a zero byte inside (\x00 in the file) would
    // match by its first part alone; it is refused.
    if (!parseQuoted(line, pos, v.name) || v.name.empty() || v.name.find('\0') != std::string::npos)
        return false;
    if (pos >= line.size() || line[pos++] != '=')
        return false;
    if (pos < line.size() && line[pos] == '"') {
        v.type = RegString;
        return parseQuoted(line, pos, v.data) && pos == line.size();
    }
    static const char dword[] = "dword:";
    if (line.compare(pos, sizeof dword - 1, dword) != 0)
        return false;
    pos += sizeof dword - 1;
    if (line.size() - pos != 8)
        return false;
    u32 n = 0;
    for (; pos < line.size(); pos++) {
        int d = hexDigit(line[pos]);
        if (d < 0)
            return false;
        n = n << 4 | (u32)d;
    }
    v.type = RegDword;
    v.data.assign(4, '\0');
    // Lowest byte first: dword:00000102 is kept as 02 01 00 00, the layout regSetDword makes and
    // serialize turns back.
    for (int i = 0; i < 4; i++)
        v.data[i] = (char)(n >> (8 * i));
    return true;
}

std::string serialize(const std::string &keyName, const std::vector<RegValue> &values)
{
    std::string out = "[" + keyName + "]\n";
    for (const RegValue &v : values) {
        appendQuoted(out, v.name);
        out += '=';
        if (v.type == RegDword && v.data.size() == 4) {
            u32 n = 0;
            for (int i = 3; i >= 0; i--)
                n = n << 8 | (u8)v.data[i];
            char num[16];
            snprintf(num, sizeof num, "dword:%08X", n);
            out += num;
        } else {
            appendQuoted(out, v.data);
        }
        out += '\n';
    }
    return out;
}

enum ReadResult { ReadOk, ReadMissing, ReadBad };

// One bad line fails the whole file, and values then still holds the entries read before it.
ReadResult readKeyFile(const std::string &path, const char *keyName, std::vector<RegValue> &values)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return ReadMissing;
    std::string text;
    char buf[4096];
    size_t n;
    // The limit is tested before each append, so text ends at most one buffer above it and the
    // check after the loop can tell the file is too big.
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && (long)text.size() <= maxKeyFileSize)
        text.append(buf, n);
    // fread gives 0 at the end and on an error alike; without this test a half-read file could
    // pass as a shorter key and later be written back that way.
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed || (long)text.size() > maxKeyFileSize)
        return ReadBad;

    bool header = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (!header) {
            if (line.size() < 2 || line[0] != '[' || line.back() != ']' ||
                strcasecmp(line.substr(1, line.size() - 2).c_str(), keyName) != 0)
                return ReadBad;
            header = true;
            continue;
        }
        RegValue v;
        if (!parseValueLine(line, v))
            return ReadBad;
        // A name given twice keeps its first place but takes the later line's spelling, type and
        // data.
        bool replaced = false;
        for (RegValue &old : values)
            if (sameName(old.name, v.name.c_str())) {
                old = v;
                replaced = true;
            }
        if (!replaced)
            values.push_back(v);
    }
    return header ? ReadOk : ReadBad;
}

// Files whose reader found a value it cannot take: unreadable like files
// that cannot be parsed, until they are opened again or replaced.
std::set<std::string> unreadableFiles;

void reportUnreadable(const std::string &path)
{
    static std::set<std::string> reported;
    if (!reported.insert(path).second)
        return;
    char text[1024];
    snprintf(text, sizeof text, dgettext("vorna", "The settings file %s cannot be read; it is ignored"),
             path.c_str());
    platformMessageBox(dgettext("vorna", "Vorna Msg"), text);
}

bool makeDirs(const std::string &dir)
{
    // Starting at 1 skips the leading '/': for "/a/b" the parts made are "/a" and "/a/b".
    // Directories that exist already are no failure.
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i < dir.size() && dir[i] != '/')
            continue;
        std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace

struct RegKey {
    std::string name;
    std::string path;
    std::vector<RegValue> values;
    // Set by setValue, and by regCreateKey when the file was missing or bad; without it
    // regCloseKey leaves the disk alone.
    bool dirty;
    bool replacesUnreadable; // keep the unreadable file aside when writing
};

std::string regRootDir()
{
    const char *dir = getenv("VORNA_REGISTRY_DIR");
    if (dir && *dir)
        return dir;
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') // relative values are invalid by the XDG rules
        return std::string(xdg) + "/vorna";
    const char *home = getenv("HOME");
    if (!home || !*home) {
        struct passwd *pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || !*home)
        return std::string();
    return std::string(home) + "/.config/vorna";
}

std::string regKeyFile(const char *keyName)
{
    std::string root = regRootDir();
    if (!keyName || root.empty())
        return std::string();
    std::string rel;
    const char *p = keyName;
    for (;;) {
        const char *end = strchr(p, '\\');
        std::string part = end ? std::string(p, end) : std::string(p);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos)
            return std::string();
        rel += "/" + part;
        if (!end)
            break;
        p = end + 1;
    }
    return root + rel + ".key";
}

// A key's record holding what its file holds, with how the read went; null
// when the name gives no file.
static RegKey *readKey(const char *keyName, ReadResult *result)
{
    std::string path = regKeyFile(keyName);
    if (path.empty())
        return nullptr;
    RegKey *key = new RegKey{keyName, path, {}, false, false};
    *result = readKeyFile(path, keyName, key->values);
    return key;
}

RegKey *regOpenKey(const char *keyName)
{
    ReadResult r;
    RegKey *key = readKey(keyName, &r);
    if (key)
        unreadableFiles.erase(key->path); // its reader decides again
    if (!key || r == ReadOk)
        return key;
    if (r == ReadBad)
        reportUnreadable(key->path);
    delete key;
    return nullptr;
}

RegKey *regCreateKey(const char *keyName)
{
    ReadResult r;
    RegKey *key = readKey(keyName, &r);
    if (!key)
        return nullptr;
    // A file that parsed but was refused by its reader starts empty too, yet is not made dirty
    // here: it stays untouched on disk until a value is set and the key closed.
    if (r == ReadBad || (r == ReadOk && unreadableFiles.count(key->path))) {
        reportUnreadable(key->path);
        // A bad file may have left entries from the lines before its fault.
        key->values.clear();
        key->replacesUnreadable = true;
    }
    if (r != ReadOk)
        key->dirty = true; // a created key exists on disk once closed
    return key;
}

int regQueryValue(RegKey *key, const char *name, void *data, u32 *size, u32 *type)
{
    if (!key || !name || !size)
        return RegMissing;
    for (const RegValue &v : key->values) {
        if (!sameName(v.name, name))
            continue;
        if (type)
            *type = v.type;
        // With "HLE" stored and *size 2 the call returns RegMoreData and sets *size to 3; the type
        // is filled in already. An empty string fits even a size of 0.
        if (v.data.size() > *size) {
            *size = (u32)v.data.size();
            return RegMoreData;
        }
        if (data && !v.data.empty())
            memcpy(data, v.data.data(), v.data.size());
        *size = (u32)v.data.size();
        return RegOk;
    }
    return RegMissing;
}

static void setValue(RegKey *key, const char *name, u32 type, const std::string &data)
{
    // An empty name would be written out but refused by parseValueLine, which would make the whole
    // file unreadable.
    if (!key || !name || !*name)
        return;
    key->dirty = true;
    for (RegValue &v : key->values)
        if (sameName(v.name, name)) {
            v.type = type;
            v.data = data;
            return;
        }
    key->values.push_back(RegValue{name, type, data});
}

void regSetString(RegKey *key, const char *name, const char *text, size_t len)
{
    setValue(key, name, RegString, std::string(text, len));
}

void regSetDword(RegKey *key, const char *name, u32 value)
{
    std::string data(4, '\0');
    for (int i = 0; i < 4; i++)
        data[i] = (char)(value >> (8 * i));
    setValue(key, name, RegDword, data);
}

static int writeKey(const RegKey *key)
{
    size_t slash = key->path.rfind('/');
    if (!makeDirs(key->path.substr(0, slash)))
        return -1;
    std::string text = serialize(key->name, key->values);
    std::string tmp = key->path + ".XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    // Being in the key's own directory, the file can be renamed without crossing file systems.
    std::vector<char> tmpName(tmp.begin(), tmp.end());
    tmpName.push_back('\0');
    int fd = mkstemp(tmpName.data());
    if (fd < 0)
        return -1;
    // Synced before the rename, so that after a crash the key's name does not lead to data that
    // never reached the disk.
    bool ok = writeAll(fd, text.data(), text.size()) == 0 && fsync(fd) == 0;
    // close stands first so that the descriptor is released even when writing failed.
    ok = close(fd) == 0 && ok;
    if (ok && key->replacesUnreadable) {
        std::string aside = key->path + ".bad";
        // link refuses an existing target, so an older .bad file has to go first. Linking leaves
        // the original name in place until the rename below replaces it.
        unlink(aside.c_str());
        // Where hard links are refused, move it: it holds nothing readable.
        if (link(key->path.c_str(), aside.c_str()) != 0 && errno != ENOENT)
            rename(key->path.c_str(), aside.c_str());
    }
    if (ok && rename(tmpName.data(), key->path.c_str()) != 0)
        ok = false;
    if (!ok) {
        unlink(tmpName.data());
        return -1;
    }
    unreadableFiles.erase(key->path);
    return 0;
}

// The record is freed even when the write fails: the changes are then lost and the pointer must
// not be used again. An unchanged key gives 0 without touching the disk.
int regCloseKey(RegKey *key)
{
    if (!key)
        return -1;
    int result = key->dirty ? writeKey(key) : 0;
    delete key;
    return result;
}

void regReportUnreadable(RegKey *key)
{
    if (!key)
        return;
    // The box appears once per path, but the mark is set again on each call, since regOpenKey
    // clears it.
    reportUnreadable(key->path);
    unreadableFiles.insert(key->path);
}

void regSetWriteFunction(RegWriteFunction fn)
{
    writeFunction = fn;
}
