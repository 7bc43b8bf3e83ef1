/*
 * Turns the text of a version script into a tree of nodes and that tree into the bytes of a
 * version block, and converts the fixed part between struct and byte form. ParseVersionScript
 * pulls tokens one at a time from a TScriptReader; BuildVersionBlock walks the resulting tree with
 * a TBlockWriter, which appends to one growing vector. The reader's single current token is the
 * state the parsing functions share, so each must leave it on the first token it does not own. A
 * malformed script or an oversized block ends in std::runtime_error, with no partial result
 * returned.
 */
#include "version/VersionBlock.h"

#include <cctype>
#include <iterator>
#include <stdexcept>

namespace {

// Assembling the value byte by byte makes it independent of the host's byte order and of p's
// alignment: BD 04 EF FE gives 0xFEEF04BD. Each byte is widened before its shift, because a
// promoted int shifted by 24 could run into the sign bit.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(unsigned char* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Builds the block front to back in one vector. Offsets into Bytes count from the block's start,
// so alignment is right only when the root node is the first thing written.
class TBlockWriter
{
public:
    std::vector<unsigned char> Bytes;

    void Word(uint16_t value)
    {
        Bytes.push_back(static_cast<unsigned char>(value));
        Bytes.push_back(static_cast<unsigned char>(value >> 8));
    }

    void Text(const std::u16string& text)
    {
        for (char16_t c : text)
            Word(c);
        // The terminator is written even for an empty key, so a key takes 2 * (characters + 1)
        // bytes.
        Word(0);
    }

    void Align()
    {
        while (Bytes.size() % 4 != 0)
            Bytes.push_back(0);
    }

    // Writes a node's header, key and value, then calls children() to write
    // what lies below it, and fills in the node's length last.
    template <typename F>
    void Node(const std::u16string& key, uint16_t valueLength, bool isText, const unsigned char* value,
              size_t valueBytes, F&& children)
    {
        // Padding goes in before the node's start is taken. It therefore counts towards the
        // parent's length but not towards that of the sibling before it, and the last node gets no
        // padding after it.
        Align();
        // An index is kept rather than a pointer, since the vector may reallocate while the value
        // and children are appended.
        const size_t start = Bytes.size();
        // Placeholder for the length, which is not known until the children have been written.
        Word(0);
        Word(valueLength);
        Word(isText ? 1 : 0);
        Text(key);
        // The value starts on a 32-bit boundary. For the root, 6 header bytes and 32 key bytes
        // make 38, padded to 40, which is FixedFileInfoOffset.
        Align();
        Bytes.insert(Bytes.end(), value, value + valueBytes);
        children();
        const size_t length = Bytes.size() - start;
        // The length field has 16 bits. Since the root's length covers all its descendants, this
        // check bounds the whole block.
        if (length > 0xFFFF)
            throw std::runtime_error("the version block grows beyond 65535 bytes");
        Bytes[start] = static_cast<unsigned char>(length);
        Bytes[start + 1] = static_cast<unsigned char>(length >> 8);
    }

    // Writes a node and, through the callback given to Node, its whole subtree in the order of
    // Children. A text node with children is a block: it gets no value and a value length of 0.
    void Child(const TVersionNode& node)
    {
        std::vector<unsigned char> value;
        uint16_t valueLength = 0;
        if (node.IsText) {
            if (node.Children.empty()) {
                // A string's value length counts its characters with the
                // terminator.
                for (char16_t c : node.Text) {
                    value.push_back(static_cast<unsigned char>(c));
                    value.push_back(static_cast<unsigned char>(c >> 8));
                }
                value.push_back(0);
                value.push_back(0);
                // "1.0" gives a length of 4 and 8 value bytes. A text too long for this cast does
                // not slip through, because its bytes alone push the node past the limit checked
                // in Node.
                valueLength = static_cast<uint16_t>(node.Text.size() + 1);
            }
        } else {
            value = node.Binary;
            // Binary values are counted in bytes, unlike text. As above, a size that the cast
            // would cut makes Node throw.
            valueLength = static_cast<uint16_t>(value.size());
        }
        Node(node.Key, valueLength, node.IsText, value.data(), value.size(), [&] {
            for (const TVersionNode& child : node.Children)
                Child(child);
        });
    }
};

// The resource script, cut into words, numbers, strings and commas.
struct TToken
{
    enum TKind { End, Word, Number, String, Comma } Kind = End;
    std::string WordText;  // upper case
    uint32_t Value = 0;
    bool IsLong = false;
    std::u16string Text;
    int Line = 0;
};

// Converts UTF-8 to UTF-16, throwing with the given line on a bad lead byte or a missing
// continuation byte.
std::u16string FromUtf8(const std::string& bytes, int line)
{
    std::u16string result;
    for (size_t i = 0; i < bytes.size();) {
        // The lead byte gives the top bits and the number of bytes to follow. E2 82 AC starts with
        // 2 and takes two more groups of six bits, giving 0x20AC.
        const unsigned char c = bytes[i];
        uint32_t code = 0;
        size_t extra = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
        } else {
            throw std::runtime_error("line " + std::to_string(line) + ": text is not UTF-8");
        }
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= bytes.size() || (static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                throw std::runtime_error("line " + std::to_string(line) + ": text is not UTF-8");
            code = code << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        i += extra + 1;
        // Codes beyond 16 bits become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which
        // splits into 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(code));
        }
    }
    return result;
}

// Tokenizer with one token of lookahead. The constructor reads the first token, so Current is
// valid at once, and an error at the very start of the script is thrown from there.
class TScriptReader
{
public:
    explicit TScriptReader(const std::string& script) : FText(script) { Advance(); }

    const TToken& Current() const { return FToken; }

    [[noreturn]] void Fail(const std::string& message) const
    {
        throw std::runtime_error("line " + std::to_string(FToken.Line) + ": " + message);
    }

    // Replaces the current token with the next one. At the end of the text the fresh token keeps
    // its default kind, End, and further calls yield End again.
    void Advance()
    {
        SkipBlanks();
        FToken = TToken();
        // Set before the token is read, so that Fail, when called while reading it, names the
        // right line.
        FToken.Line = FLine;
        if (FPos >= FText.size())
            return;
        const char c = FText[FPos];
        if (c == ',') {
            FToken.Kind = TToken::Comma;
            ++FPos;
        } else if (c == '{' || c == '}') {
            FToken.Kind = TToken::Word;
            // Braces become the words BEGIN and END, so the parser needs no separate case for
            // them.
            FToken.WordText = c == '{' ? "BEGIN" : "END";
            ++FPos;
        } else if (c == '"') {
            ReadString();
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            ReadNumber();
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            FToken.Kind = TToken::Word;
            while (FPos < FText.size()
                   && (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_'))
                FToken.WordText.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(FText[FPos++]))));
        } else {
            Fail(std::string("unexpected character '") + c + "'");
        }
    }

    // The word must be passed in upper case, as WordText is stored that way; this is what makes
    // keywords match in either case.
    bool IsWord(const char* word) const { return FToken.Kind == TToken::Word && FToken.WordText == word; }

    void Expect(const char* word)
    {
        if (!IsWord(word))
            Fail(std::string("expected ") + word);
        Advance();
    }

    uint32_t TakeNumber()
    {
        if (FToken.Kind != TToken::Number)
            Fail("expected a number");
        // Copied before Advance, which overwrites the current token.
        const uint32_t value = FToken.Value;
        Advance();
        return value;
    }

    std::u16string TakeString()
    {
        if (FToken.Kind != TToken::String)
            Fail("expected a quoted string");
        std::u16string text = FToken.Text;
        Advance();
        return text;
    }

    // Absence of a comma is not an error here: callers use the result to end a list or to report
    // the failure themselves.
    bool TakeComma()
    {
        if (FToken.Kind != TToken::Comma)
            return false;
        Advance();
        return true;
    }

private:
    void SkipBlanks()
    {
        // A '#' opens a skipped line when nothing but blanks precede it on that line; elsewhere it
        // reaches Advance and is rejected as unexpected.
        bool lineStart = FPos == 0 || FText[FPos - 1] == '\n';
        while (FPos < FText.size()) {
            const char c = FText[FPos];
            if (c == '\n') {
                ++FLine;
                ++FPos;
                lineStart = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++FPos;
            } else if (c == '#' && lineStart) {
                // Stops at the newline without consuming it, so that the next turn counts the line
                // and sets lineStart again.
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            } else if (FText.compare(FPos, 2, "//") == 0) {
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            } else if (FText.compare(FPos, 2, "/*") == 0) {
                const size_t end = FText.find("*/", FPos + 2);
                if (end == std::string::npos)
                    throw std::runtime_error("line " + std::to_string(FLine) + ": comment without end");
                for (size_t i = FPos; i < end; ++i)
                    FLine += FText[i] == '\n';
                FPos = end + 2;
            } else {
                return;
            }
            if (c != '\n' && !std::isspace(static_cast<unsigned char>(c)))
                lineStart = false;
        }
    }

    // Reads decimal or 0x hexadecimal digits with an optional L suffix. A leading zero has no
    // special meaning: 010 is ten.
    void ReadNumber()
    {
        FToken.Kind = TToken::Number;
        int base = 10;
        if (FText.compare(FPos, 2, "0x") == 0 || FText.compare(FPos, 2, "0X") == 0) {
            base = 16;
            FPos += 2;
        }
        uint64_t value = 0;
        size_t digits = 0;
        // Hexadecimal digits are gathered in either base, so that 12A without 0x is reported as
        // malformed rather than split into a number and a word.
        while (FPos < FText.size() && std::isxdigit(static_cast<unsigned char>(FText[FPos]))) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(FText[FPos])));
            const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : c - 'a' + 10;
            if (digit >= base)
                Fail("malformed number");
            // The range is checked after each digit, so the 64-bit value stays far from
            // overflowing however many digits follow.
            value = value * base + digit;
            if (value > 0xFFFFFFFFu)
                Fail("number out of range");
            ++FPos;
            ++digits;
        }
        if (digits == 0)
            Fail("malformed number");
        if (FPos < FText.size() && (FText[FPos] == 'L' || FText[FPos] == 'l')) {
            FToken.IsLong = true;
            ++FPos;
        }
        FToken.Value = static_cast<uint32_t>(value);
    }

    void ReadString()
    {
        FToken.Kind = TToken::String;
        ++FPos;
        // Raw bytes are collected first and decoded together at the end, since one character may
        // span several of them.
        std::string bytes;
        for (;;) {
            if (FPos >= FText.size() || FText[FPos] == '\n')
                Fail("string without closing quote");
            const char c = FText[FPos++];
            if (c == '"') {
                // A doubled quote stands for one quote character: "a""b" reads as a"b.
                if (FPos < FText.size() && FText[FPos] == '"') {
                    bytes.push_back('"');
                    ++FPos;
                    continue;
                }
                break;
            }
            if (c == '\\' && FPos < FText.size()) {
                const char e = FText[FPos++];
                switch (e) {
                case 'n': bytes.push_back('\n'); break;
                case 't': bytes.push_back('\t'); break;
                case '0': bytes.push_back('\0'); break;
                default: bytes.push_back(e); break;
                }
                continue;
            }
            bytes.push_back(c);
        }
        FToken.Text = FromUtf8(bytes, FLine);
        // The block terminates every string itself.
        while (!FToken.Text.empty() && FToken.Text.back() == u'\0')
            FToken.Text.pop_back();
    }

    std::string FText;
    size_t FPos = 0;
    int FLine = 1;
    TToken FToken;
};

// Packs up to four comma-separated parts into two words: 1,2,3,4 gives ms 0x00010002 and ls
// 0x00030004. Parts left out are 0, but a comma must be followed by a number. A fifth part is not
// consumed, so its comma makes ParseVersionScript fail.
void PutVersion(TScriptReader& reader, uint32_t& ms, uint32_t& ls)
{
    uint32_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const uint32_t part = reader.TakeNumber();
        if (part > 0xFFFF)
            reader.Fail("a version part is above 65535");
        parts[i] = part;
        if (i < 3 && !reader.TakeComma())
            break;
    }
    ms = parts[0] << 16 | parts[1];
    ls = parts[2] << 16 | parts[3];
}

// Reads one BEGIN ... END list, both words included, and calls itself for each nested BLOCK. The
// items keep the script's order, which becomes their order in the block.
std::vector<TVersionNode> ReadItems(TScriptReader& reader)
{
    std::vector<TVersionNode> items;
    reader.Expect("BEGIN");
    while (!reader.IsWord("END")) {
        TVersionNode node;
        if (reader.IsWord("BLOCK")) {
            reader.Advance();
            node.Key = reader.TakeString();
            node.Children = ReadItems(reader);
        } else if (reader.IsWord("VALUE")) {
            reader.Advance();
            node.Key = reader.TakeString();
            if (!reader.TakeComma())
                reader.Fail("expected a comma after the value's name");
            if (reader.Current().Kind == TToken::String) {
                node.Text = reader.TakeString();
            } else {
                node.IsText = false;
                do {
                    // The suffix must be read before TakeNumber moves on to the next token.
                    const bool isLong = reader.Current().IsLong;
                    const uint32_t value = reader.TakeNumber();
                    if (!isLong && value > 0xFFFF)
                        reader.Fail("a word value is above 65535 (add L for a double word)");
                    // Low byte first: 0x0809, 1252 appends 09 08 E4 04. Numbers with and without L
                    // may be mixed in one value, each adding 4 or 2 bytes with no padding between.
                    for (int i = 0; i < (isLong ? 4 : 2); ++i)
                        node.Binary.push_back(static_cast<unsigned char>(value >> (8 * i)));
                } while (reader.TakeComma());
            }
        } else if (reader.Current().Kind == TToken::End) {
            reader.Fail("missing END");
        } else {
            reader.Fail("expected BLOCK, VALUE or END");
        }
        items.push_back(std::move(node));
    }
    reader.Advance();
    return items;
}

} // namespace

// The data must hold at least 52 readable bytes. The signature is copied, not checked.
TFixedFileInfo DecodeFixedFileInfo(const unsigned char* data)
{
    TFixedFileInfo info;
    // The position in this list is the layout: entry i sits at byte 4 * i, so FileVersionMS is at
    // 8. EncodeFixedFileInfo must list the fields in the same order.
    uint32_t* fields[] = {&info.Signature, &info.StrucVersion, &info.FileVersionMS, &info.FileVersionLS,
                          &info.ProductVersionMS, &info.ProductVersionLS, &info.FileFlagsMask, &info.FileFlags,
                          &info.FileOS, &info.FileType, &info.FileSubtype, &info.FileDateMS, &info.FileDateLS};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = Le32(data + 4 * i);
    return info;
}

void EncodeFixedFileInfo(const TFixedFileInfo& info, unsigned char* data)
{
    const uint32_t fields[] = {info.Signature, info.StrucVersion, info.FileVersionMS, info.FileVersionLS,
                               info.ProductVersionMS, info.ProductVersionLS, info.FileFlagsMask, info.FileFlags,
                               info.FileOS, info.FileType, info.FileSubtype, info.FileDateMS, info.FileDateLS};
    for (size_t i = 0; i < std::size(fields); ++i)
        PutLe32(data + 4 * i, fields[i]);
}

std::vector<unsigned char> BuildVersionBlock(const TVersionResource& resource)
{
    unsigned char fixed[FixedFileInfoSize];
    EncodeFixedFileInfo(resource.Fixed, fixed);
    TBlockWriter writer;
    // The root goes through the same Node as the rest, starting at offset 0. Its fixed part fills
    // bytes 40 to 91 and the children follow.
    writer.Node(VersionInfoKey, FixedFileInfoSize, false, fixed, sizeof fixed, [&] {
        for (const TVersionNode& child : resource.Children)
            writer.Child(child);
    });
    return writer.Bytes;
}

// Fields the script does not mention keep the defaults of TFixedFileInfo; the signature, structure
// version and dates have no statement and so always do.
TVersionResource ParseVersionScript(const std::string& script)
{
    TScriptReader reader(script);
    TVersionResource resource;
    // The statement's resource name comes first (a number or a name).
    if (reader.Current().Kind != TToken::Word && reader.Current().Kind != TToken::Number)
        reader.Fail("expected a VERSIONINFO statement");
    reader.Advance();
    reader.Expect("VERSIONINFO");
    TFixedFileInfo& fixed = resource.Fixed;
    // Statements may come in any order, and a repeated one replaces the earlier value. BEGIN is
    // left for ReadItems, which expects it. A script that ends early fails the word check below,
    // so the loop cannot run on.
    while (!reader.IsWord("BEGIN")) {
        if (reader.Current().Kind != TToken::Word)
            reader.Fail("expected a fixed-information statement or BEGIN");
        // Copied because Advance replaces the token whose text it is.
        const std::string statement = reader.Current().WordText;
        reader.Advance();
        if (statement == "FILEVERSION")
            PutVersion(reader, fixed.FileVersionMS, fixed.FileVersionLS);
        else if (statement == "PRODUCTVERSION")
            PutVersion(reader, fixed.ProductVersionMS, fixed.ProductVersionLS);
        else if (statement == "FILEFLAGSMASK")
            fixed.FileFlagsMask = reader.TakeNumber();
        else if (statement == "FILEFLAGS")
            fixed.FileFlags = reader.TakeNumber();
        else if (statement == "FILEOS")
            fixed.FileOS = reader.TakeNumber();
        else if (statement == "FILETYPE")
            fixed.FileType = reader.TakeNumber();
        else if (statement == "FILESUBTYPE")
            fixed.FileSubtype = reader.TakeNumber();
        else
            reader.Fail("unknown statement " + statement);
    }
    resource.Children = ReadItems(reader);
    // One statement is all a script may hold; anything but blanks and comments after its END is an
    // error.
    if (reader.Current().Kind != TToken::End)
        reader.Fail("text after the VERSIONINFO statement");
    return resource;
}
