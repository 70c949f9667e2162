/*
 * Reads and writes INI files in the layout Qt's settings class uses, matching keys regardless of
 * case. Loading cuts logical lines with ReadLine and decodes keys and values with UnescapedKey and
 * UnescapedValue. It keeps the entries in file order, with a lower-case index into them, and keeps
 * each value's raw bytes when they read back alone as the same value. setValue and remove change
 * the entries and also queue a Change. sync reloads the file as it is now, replays the queue onto
 * it, and writes it through serialise only when the file was missing or a change altered it.
 */
#include "app/IniFile.h"

#include "app/DataFileReader.h"
#include "app/DataFileWriter.h"

#include <QDebug>
#include <QHash>
#include <QRect>
#include <QSet>
#include <QStringList>
#include <QTextCodec>
#include <QVector>

#include <algorithm>
#include <cstring>

// The file format is the one Qt's settings class writes in INI format, parsed
// here because keys must be found regardless of case and because that class
// keeps one parsed copy per file for the whole process, whatever codec a later
// reader asks for.

namespace {

// Upper-case digits indexed by a nibble value, used by EscapedKey.
const char HexDigits[] = "0123456789ABCDEF";

// One key of the file. serialise writes raw as it stands unless raw is null; set and parse make it
// null when the variant must be written instead.
struct Entry {
    QString key;  // "group/name" as stored
    QVariant value;
    QByteArray raw;  // the value's bytes as read, written back unchanged until set
};

// ---- keys ------------------------------------------------------------------

QByteArray EscapedKey(const QString& key)
{
    // Letters, digits, '_', '-' and '.' pass through, '/' becomes a backslash, other Latin-1
    // characters become %XX and anything above becomes %UXXXX; a space gives "%20" and 'é' (0xE9)
    // gives "%E9".
    QByteArray result;
    for (QChar qc : key) {
        uint ch = qc.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
                   || ch == '_' || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += HexDigits[ch / 16];
            result += HexDigits[ch % 16];
        } else {
            result += "%U";
            QByteArray code;
            // Takes four nibbles from the lowest up, each prepended, so U+4E2D gives "4E2D".
            for (int i = 0; i < 4; ++i) {
                code.prepend(HexDigits[ch % 16]);
                ch >>= 4;
            }
            result += code;
        }
    }
    return result;
}

// Undoes EscapedKey over data[from, to): a backslash gives '/', %XX and %UXXXX give their
// character, and a '%' without enough hex digits after it stays a literal '%'.
QString UnescapedKey(const QByteArray& data, int from, int to)
{
    QString result;
    int i = from;
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A '%' as the last byte has no room for digits and is copied as it is.
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(ch);
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (data.at(first) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // When the digits would run past to, ok stays false and the '%' is kept; "%4" at the end
        // reads back as "%4".
        const int code = first + digits <= to ? data.mid(first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// ---- values ----------------------------------------------------------------

QString VariantToText(const QVariant& value)
{
    // Geometry types get Qt's @-forms and an invalid variant gets "@Invalid()"; every other value
    // goes through toString.
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QStringLiteral("@Point(%1 %2)").arg(point.x()).arg(point.y());
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("@Size(%1 %2)").arg(size.width()).arg(size.height());
    }
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("@Rect(%1 %2 %3 %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    }
    QString text = value.toString();
    // Text holding a NUL is wrapped as @String(...) so TextToVariant returns it as a string.
    if (text.contains(QChar::Null))
        return QStringLiteral("@String(") + text + QLatin1Char(')');
    // A leading '@' is doubled so TextToVariant does not take the text for a typed form: "@home"
    // is written "@@home".
    if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    return text;
}

// "@Point(x y)", "@Size(w h)" or "@Rect(x y w h)" as Qt writes them; no value
// for any other text.
QVariant GeometryFromText(const QString& text)
{
    const int open = text.indexOf(QLatin1Char('('));
    if (open < 0 || !text.endsWith(QLatin1Char(')')))
        return QVariant();
    const QStringRef kind = text.leftRef(open);
    QVector<int> n;
    // Numbers are split on single spaces, and a part that is not a number counts as 0, so
    // "@Point(1 x)" gives QPoint(1, 0).
    for (const QStringRef& number : text.midRef(open + 1, text.size() - open - 2).split(QLatin1Char(' ')))
        n.append(number.toInt());
    if (kind == QLatin1String("@Point") && n.size() == 2)
        return QPoint(n[0], n[1]);
    if (kind == QLatin1String("@Size") && n.size() == 2)
        return QSize(n[0], n[1]);
    if (kind == QLatin1String("@Rect") && n.size() == 4)
        return QRect(n[0], n[1], n[2], n[3]);
    return QVariant();
}

// Undoes VariantToText. "@@x" gives "@x", "@Invalid()" gives an invalid variant, and @String(...)
// and @ByteArray(...) give their inner text as a string. Geometry forms give their type, and any
// other '@' text stays as it is.
QVariant TextToVariant(const QString& text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    for (const char* prefix : {"@String(", "@ByteArray("}) {
        const QLatin1String start(prefix);
        if (text.startsWith(start) && text.endsWith(QLatin1Char(')')))
            return text.mid(start.size(), text.size() - start.size() - 1);
    }
    const QVariant geometry = GeometryFromText(text);
    return geometry.isValid() ? geometry : QVariant(text);
}

// True when VariantToText gives the value a text form.
bool HasTextForm(const QVariant& value)
{
    // Mirrors what AppendEscapedValue can write. Lists qualify only when every item does, checked
    // recursively; other types qualify when they convert to QString.
    switch (value.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::QPoint:
    case QMetaType::QSize:
    case QMetaType::QRect:
    case QMetaType::QStringList:
        return true;
    case QMetaType::QVariantList: {
        const QVariantList items = value.toList();
        return std::all_of(items.cbegin(), items.cend(), HasTextForm);
    }
    default:
        return value.canConvert<QString>();
    }
}

// Writes text with backslash escapes; every character outside printable ASCII
// becomes \x<hex>, a following hex digit is escaped too so it cannot join it.
void AppendEscapedText(const QString& text, QByteArray& out)
{
    // start marks where this text begins in out, so quotes can be put around it alone after
    // escaping.
    const int start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (QChar qc : text) {
        const uint ch = qc.unicode();
        // An unquoted ';', ',' or '=' would cut the line, start a list or split key from value
        // when read back, so any of them quotes the whole text.
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // UnescapedValue reads hex digits of any length after \x, so a hex digit after such an
        // escape is escaped too. The flag stays set, so 'é' then "ab" is written \xe9\x61\x62.
        if (escapeNextIfDigit
            && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        // Digits after \0 would be read as part of an octal escape, so they are escaped as well.
        case '\0': out += "\\0"; escapeNextIfDigit = true; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            // Control characters and everything from DEL up, all non-ASCII included, become
            // \x<hex>, so written values are ASCII.
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                out += char(ch);
            }
        }
    }
    // Leading or trailing blanks would be trimmed on reading, so a non-empty text that has them is
    // quoted too.
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

void AppendEscapedValue(const QVariant& value, QByteArray& out)
{
    // A QStringList is always written as a list; a QVariantList is written as one only when it
    // does not hold exactly one item.
    const bool isList = value.userType() == QMetaType::QStringList
        || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1);
    if (!isList) {
        AppendEscapedText(VariantToText(value), out);
        return;
    }
    const QVariantList items = value.toList();
    // An empty list is written "@Invalid()", which reads back as an invalid variant, not as a
    // list.
    if (items.isEmpty()) {
        out += "@Invalid()";
        return;
    }
    // Items are separated by ", "; UnescapedValue skips the blank after each comma.
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        AppendEscapedText(VariantToText(items.at(i)), out);
    }
}

void ChopTrailingSpaces(QString& text, int limit)
{
    // Never cuts below limit, so blanks that came from escapes or quotes stay; "a\t " with limit 1
    // becomes "a".
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

int HexValue(char ch)
{
    // Returns -1 for a non-hex character, which ends a \x escape.
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Reads a value: quoted parts, backslash escapes (\x hex of any length, octal,
// the C letters), raw bytes through the codec, and unquoted commas making a list.
QVariant UnescapedValue(const QByteArray& data, int from, int to, QTextCodec* codec)
{
    // current is the item being read and list holds the finished items; list is used only once an
    // unquoted comma has been seen.
    QString current;
    QStringList list;
    bool isList = false;
    bool inQuotes = false;
    bool currentQuoted = false;
    // chopLimit is the length that trailing-blank chopping may not go below; it moves past each
    // escape and each closing quote, so escaped or quoted blanks survive.
    int chopLimit = 0;
    int i = from;

    auto skipSpaces = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
        chopLimit = current.size();
    };
    skipSpaces();
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            ++i;
            if (i >= to)
                break;
            const char code = data.at(i++);
            static const char letters[] = "abfnrtv\"?'\\";
            static const char values[] = "\a\b\f\n\r\t\v\"?'\\";
            // A NUL code is kept away from strchr, which would otherwise match the terminator of
            // letters.
            if (const char* pos = code ? strchr(letters, code) : nullptr) {
                current += QLatin1Char(values[pos - letters]);
            } else if (code == 'x') {
                // Hex digits of any length are read and the value is truncated to 16 bits; "\x"
                // with no digit adds nothing.
                uint value = 0;
                bool any = false;
                while (i < to && HexValue(data.at(i)) >= 0) {
                    value = (value << 4) + uint(HexValue(data.at(i++)));
                    any = true;
                }
                if (any)
                    current += QChar(ushort(value));
            } else if (code >= '0' && code <= '7') {
                // Octal digits are read as far as they go and the value is truncated to 16 bits
                // like hex.
                uint value = uint(code - '0');
                while (i < to && data.at(i) >= '0' && data.at(i) <= '7')
                    value = (value << 3) + uint(data.at(i++) - '0');
                current += QChar(ushort(value));
            } else if (code == '\n' || code == '\r') {
                if (i < to && (data.at(i) == '\n' || data.at(i) == '\r') && data.at(i) != code)
                    ++i;
            }
            chopLimit = current.size();
        } else if (ch == '"') {
            ++i;
            currentQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipSpaces();
        } else if (ch == ',' && !inQuotes) {
            // An item that held a quote is not chopped, since its blanks were written
            // deliberately.
            if (!currentQuoted)
                ChopTrailingSpaces(current, chopLimit);
            isList = true;
            list.append(current);
            current.clear();
            currentQuoted = false;
            ++i;
            skipSpaces();
        } else {
            // Copies the run up to the next backslash, quote or, outside quotes, comma in one
            // piece, so a multi-byte character decodes through the codec whole.
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && (inQuotes || data.at(j) != ','))
                ++j;
            current += codec ? codec->toUnicode(data.constData() + i, j - i)
                             : QString::fromLatin1(data.constData() + i, j - i);
            i = j;
        }
    }
    if (!currentQuoted)
        ChopTrailingSpaces(current, chopLimit);
    // Without an unquoted comma the single text is typed; otherwise each item is typed on its own
    // and the result is a QVariantList.
    if (!isList)
        return TextToVariant(current);
    list.append(current);
    QVariantList items;
    for (const QString& item : qAsConst(list))
        items.append(TextToVariant(item));
    return items;
}

bool IsSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// One logical line: leading blanks and comment lines skipped, a backslash
// continues over a line break, quotes protect '=', ';' and line breaks.
bool ReadLine(const QByteArray& data, int& pos, int& lineStart, int& lineLen, int& equalsPos)
{
    // Scans the next logical line from pos. On return, lineStart and lineLen give its bytes,
    // equalsPos the first unquoted '=' (or -1), and pos where the next scan starts. It returns
    // false when only blanks and comments remain.
    const int size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && IsSpace(data.at(lineStart)))
        ++lineStart;
    int i = lineStart;
    while (i < size) {
        const char ch = data.at(i++);
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            // A backslash and the character after it are taken together, so an escaped quote or
            // break ends nothing; CR LF or LF CR after it counts as one break.
            if (i < size) {
                const char next = data.at(i++);
                if (i < size) {
                    const char after = data.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (ch == ';') {
            // A ';' that starts a line makes the line a comment, skipped along with the blanks
            // after it. Elsewhere outside quotes a ';' ends the line; the next call then starts at
            // the ';' and skips the rest as a comment.
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && IsSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

// True when raw, written back as a value with another line after it, reads as
// the same value and ends on its own line: an unclosed quote or a trailing
// backslash would join the lines written after it.
bool RawValueStandsAlone(const QByteArray& raw, const QVariant& value, QTextCodec* codec)
{
    // Printable text without quotes, escapes, list commas or comments reads
    // back as itself: no need to parse it again.
    const bool plain = std::all_of(raw.begin(), raw.end(), [](char ch) {
        return ch >= 0x20 && ch <= 0x7E && ch != '"' && ch != '\\' && ch != ',' && ch != ';';
    });
    // Fast path for plain text stored as the same string, which needs no parse.
    if (plain && value.userType() == QMetaType::QString && value.toString() == QLatin1String(raw))
        return true;
    // Parses raw after a one-letter key, with a line following it. The value must start at offset
    // 2, the logical line must end exactly where raw ends, and it must decode to the same value.
    // An unclosed quote in raw swallows "next=" and fails.
    const QByteArray probe = "k=" + raw + "\nnext=\n";
    int pos = 0, lineStart = 0, lineLen = 0, equalsPos = -1;
    return ReadLine(probe, pos, lineStart, lineLen, equalsPos) && equalsPos == 1
        && lineStart + lineLen == 2 + raw.size()
        && UnescapedValue(probe, equalsPos + 1, lineStart + lineLen, codec) == value;
}

QString SectionOf(const QString& key)
{
    // The part before the first '/', or empty for a key of the general section; further slashes
    // stay in the name and EscapedKey writes them as backslashes.
    const int slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

}  // namespace

// State that an IniFile and the temporary copy loaded by sync share. entries are kept in file
// order, and index maps each lower-case key to its entry's position; parse, set, erase and reindex
// keep the two in step.
struct IniFile::Data {
    QString path;
    QTextCodec* codec = nullptr;
    bool byteOrderMark = false;  // the file starts with the UTF-8 mark
    bool exists = false;         // the file was there when last read
    FileVersion version;         // of the file when last read
    bool writeOnly = false;      // nothing read before the first sync
    QVector<Entry> entries;
    QHash<QString, int> index;  // lower-case key -> entry
    // Replayed onto the file's state on sync.
    struct Change {
        QString key;
        QVariant value;
        bool remove;  // the key and the keys below it go
    };
    // Every setValue and remove in call order, kept until a sync succeeds, so that changes made to
    // the file by other writers are merged instead of overwritten.
    QVector<Change> changes;

    QString readError;           // why the file there could not be read
    void load();
    // The entries of data, the file's bytes when read is true.
    void parse(bool read, const FileVersion& readVersion, const QByteArray& data);
    // Keys are looked up lower-cased; -1 when absent.
    int find(const QString& key) const { return index.value(key.toLower(), -1); }
    void reindex();
    bool set(const QString& key, const QVariant& value);
    bool erase(const QString& key);
    QByteArray serialise() const;
};

void IniFile::Data::reindex()
{
    // Rebuilds the index from scratch, which erase needs because removal shifts positions.
    index.clear();
    for (int i = 0; i < entries.size(); ++i)
        index.insert(entries.at(i).key.toLower(), i);
}

void IniFile::Data::load()
{
    // readError is empty when the file was read or absent; a failed read parses as an empty,
    // non-existing file.
    DataFileRead file = ReadDataFile(path, DataFileKind::IniFile);
    readError = file.error;
    if (!readError.isEmpty())
        qWarning().noquote() << "IniFile: not reading" << path << "-" << readError;
    parse(file.ok(), file.version, file.bytes);
}

void IniFile::Data::parse(bool read, const FileVersion& readVersion, const QByteArray& data)
{
    // Cleared first, so a failed read leaves no entries.
    entries.clear();
    index.clear();
    exists = read;
    version = readVersion;
    if (!exists)
        return;
    // A leading UTF-8 mark overrides the configured codec for raw bytes and is skipped.
    QTextCodec* readCodec = codec;
    int pos = 0;
    byteOrderMark = data.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark) {
        readCodec = QTextCodec::codecForName("UTF-8");
        pos = 3;
    }
    QString section;
    int lineStart = 0, lineLen = 0, equalsPos = -1;
    while (ReadLine(data, pos, lineStart, lineLen, equalsPos)) {
        // A section header uses the name up to ']' within the line, trimmed. "[General]" in any
        // case means no prefix, and "[%general]" means a section literally named "general". Any
        // other name is unescaped.
        if (data.at(lineStart) == '[') {
            int end = data.indexOf(']', lineStart);
            // A header without ']' takes the rest of the line as its name.
            if (end < 0 || end >= lineStart + lineLen)
                end = lineStart + lineLen;
            const QByteArray name = data.mid(lineStart + 1, end - lineStart - 1).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = UnescapedKey(name, 0, name.size()) + QLatin1Char('/');
            continue;
        }
        // Lines without an unquoted '=' are ignored.
        if (equalsPos < 0)
            continue;
        int keyEnd = equalsPos;
        // Blanks before '=' are not part of the key.
        while (keyEnd > lineStart && (data.at(keyEnd - 1) == ' ' || data.at(keyEnd - 1) == '\t'))
            --keyEnd;
        const QString key = section + UnescapedKey(data, lineStart, keyEnd);
        const QVariant value = UnescapedValue(data, equalsPos + 1, lineStart + lineLen, readCodec);
        // raw is the value's bytes trimmed; it is kept only when written back alone it would read
        // as the same value.
        QByteArray raw = data.mid(equalsPos + 1, lineStart + lineLen - equalsPos - 1).trimmed();
        if (!RawValueStandsAlone(raw, value, readCodec))
            raw = QByteArray();
        const QString lower = key.toLower();
        const int existing = index.value(lower, -1);
        // A key repeated in any case keeps its first spelling and position but takes the last
        // value.
        if (existing >= 0) {
            entries[existing].value = value;
            entries[existing].raw = raw;
        } else {
            index.insert(lower, entries.size());
            entries.append({key, value, raw});
        }
    }
}

bool IniFile::Data::set(const QString& key, const QVariant& value)
{
    const QString lower = key.toLower();
    const int existing = index.value(lower, -1);
    if (existing >= 0) {
        Entry& entry = entries[existing];
        // Returns false when the key already holds an equal value of the same type, so sync can
        // tell the file need not change. The type check keeps the string "1" from counting as
        // equal to the int 1.
        if (entry.value.userType() == value.userType() && entry.value == value)
            return false;
        entry.value = value;
        // Clearing raw makes serialise write the new value instead of the old bytes.
        entry.raw.clear();
        return true;
    }
    // A new key keeps the caller's spelling and goes at the end.
    index.insert(lower, entries.size());
    entries.append({key, value, QByteArray()});
    return true;
}

bool IniFile::Data::erase(const QString& key)
{
    const QString lower = key.toLower();
    // Removes the key and every key below it: erasing "view" drops "View/size" but not "viewer/x".
    const QString prefix = lower + QLatin1Char('/');
    const auto removed = std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) {
        const QString k = e.key.toLower();
        return k == lower || k.startsWith(prefix);
    });
    // Returns false when nothing matched, so sync does not count the removal as a change.
    if (removed == entries.end())
        return false;
    entries.erase(removed, entries.end());
    reindex();
    return true;
}

QByteArray IniFile::Data::serialise() const
{
    // Entries are grouped by section in order of each section's first entry, and a section is
    // spelled as in that first entry.
    QStringList sections;  // lower-case, in order of first appearance
    QHash<QString, QVector<int>> members;
    QHash<QString, QString> spelling;
    for (int i = 0; i < entries.size(); ++i) {
        const QString section = SectionOf(entries.at(i).key);
        const QString lower = section.toLower();
        if (!members.contains(lower)) {
            sections.append(lower);
            spelling.insert(lower, section);
        }
        members[lower].append(i);
    }
    QByteArray out;
    if (byteOrderMark)
        out = "\xEF\xBB\xBF";
    for (const QString& lower : qAsConst(sections)) {
        const QString section = spelling.value(lower);
        // The empty section is written [General]. A real section named general in any case is
        // written with a leading '%' so that parse does not take it for the empty one.
        QByteArray header = EscapedKey(section);
        if (header.isEmpty())
            header = "General";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header.prepend('%');
        // A blank line separates sections; none comes before the first.
        if (lower != sections.first())
            out += '\n';
        out += '[' + header + "]\n";
        // Keys are written without their section and its '/'.
        const int skip = section.isEmpty() ? 0 : section.size() + 1;
        for (int i : members.value(lower)) {
            out += EscapedKey(entries.at(i).key.mid(skip));
            out += '=';
            // Untouched values keep their bytes, so raw text in a codec
            // survives writers that read without it.
            if (entries.at(i).raw.isNull())
                AppendEscapedValue(entries.at(i).value, out);
            else
                out += entries.at(i).raw;
            out += '\n';
        }
    }
    return out;
}

IniFile::IniFile(const QString& path, Codec codec)
    : d(std::make_unique<Data>())
{
    d->path = path;
    // Only Gb2312 sets a codec; without one, raw non-ASCII bytes decode as Latin-1.
    if (codec == Codec::Gb2312)
        d->codec = QTextCodec::codecForName("GB2312");
    d->load();
}

IniFile::IniFile(const QString& path, const QByteArray& contents, Codec codec)
    : d(std::make_unique<Data>())
{
    d->path = path;
    if (codec == Codec::Gb2312)
        d->codec = QTextCodec::codecForName("GB2312");
    // The caller's bytes are parsed as an existing file with a default FileVersion.
    d->parse(true, FileVersion(), contents);
}

IniFile::IniFile(const QString& path, WriteOnly)
    : d(std::make_unique<Data>())
{
    d->path = path;
    // Nothing is loaded; setValue then only queues changes, and reads see the file's keys once
    // sync has merged them.
    d->writeOnly = true;
}

IniFile::~IniFile()
{
    // Writes any pending changes on destruction.
    sync();
}

QString IniFile::path() const
{
    return d->path;
}

FileVersion IniFile::version() const
{
    return d->version;
}

QString IniFile::readError() const
{
    return d->readError;
}

bool IniFile::contains(const QString& key) const
{
    return d->find(key) >= 0;
}

QVariant IniFile::value(const QString& key, const QVariant& defaultValue) const
{
    const int i = d->find(key);
    return i < 0 ? defaultValue : d->entries.at(i).value;
}

QString IniFile::readText(const QString& key, const QString& defaultValue) const
{
    const QVariant v = value(key, defaultValue);
    // Lists are joined with ", ", the separator they are written with.
    if (v.userType() == QMetaType::QVariantList || v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

int IniFile::readInt(const QString& key, int defaultValue) const
{
    // Checks contains first, so a present key with non-numeric text reads 0, not the default.
    return contains(key) ? readText(key).toInt() : defaultValue;
}

bool IniFile::readBool(const QString& key, bool defaultValue) const
{
    if (!contains(key))
        return defaultValue;
    const QString text = readText(key);
    return !(text.isEmpty() || text == QLatin1String("0") || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

void IniFile::setValue(const QString& key, const QVariant& value)
{
    // A refused value queues nothing, so the key keeps its value both in memory and on sync.
    if (!HasTextForm(value)) {
        qWarning().noquote() << "IniFile: not writing" << key << "to" << d->path << "- a" << value.typeName()
                             << "value has no text form";
        return;
    }
    // A write-only file keeps no entries; its change is only queued.
    if (!d->writeOnly)
        d->set(key, value);
    // Queued even when set reports no change, since the file on disk may differ by the time sync
    // runs.
    d->changes.append({key, value, false});
}

void IniFile::remove(const QString& key)
{
    d->erase(key);
    // Queued so that sync removes the key and its subkeys from the file as it is then.
    d->changes.append({key, QVariant(), true});
}

QStringList IniFile::keys() const
{
    QStringList result;
    // In file order, with keys added since loading at the end.
    for (const Entry& e : qAsConst(d->entries))
        result.append(e.key);
    return result;
}

QList<int> IniFile::arrayIndexes(const QString& array) const
{
    QList<int> indexes;
    const int size = readInt(array + QLatin1String("/size"), 0);
    // A missing array or a stored size of 0 or less yields no entries.
    if (size <= 0)
        return indexes;
    const int start = array.size() + 1;
    QSet<int> present;
    // Only entries actually present are scanned, so a huge stored size costs nothing extra.
    for (const Entry& e : qAsConst(d->entries)) {
        // "<array>/<number>/<field>", the number written without leading zeros
        if (e.key.size() <= start || e.key.at(start - 1) != QLatin1Char('/')
            || !e.key.startsWith(array, Qt::CaseInsensitive))
            continue;
        const int slash = e.key.indexOf(QLatin1Char('/'), start);
        const QStringRef number = e.key.midRef(start, slash - start);
        bool ok = false;
        const int index = number.toInt(&ok);
        // Accepts "array/3/x" but rejects "array/03/x", "array/0/x", indexes above size, and keys
        // with no field after the number, where slash is -1.
        if (slash > start && ok && index >= 1 && index <= size && number == QString::number(index))
            present.insert(index);
    }
    // The set drops duplicates from entries with several fields; the numbers are then sorted
    // ascending.
    indexes = present.values();
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

QVariant IniFile::arrayValue(const QString& array, int index, const QString& field,
                             const QVariant& defaultValue) const
{
    return value(QStringLiteral("%1/%2/%3").arg(array).arg(index).arg(field), defaultValue);
}

void IniFile::writeArray(const QString& array, const QList<QVariantMap>& entries)
{
    // Entries are numbered from 1, as arrayIndexes expects, and the size is written last.
    for (int i = 0; i < entries.size(); ++i) {
        const QVariantMap& fields = entries.at(i);
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            setValue(QStringLiteral("%1/%2/%3").arg(array).arg(i + 1).arg(it.key()), it.value());
    }
    setValue(array + QLatin1String("/size"), entries.size());
}

bool IniFile::sync(QString* error)
{
    // With nothing queued no file is touched, even a missing one.
    if (d->changes.isEmpty())
        return true;
    // Someone may have written the file since it was read: apply our changes
    // to what is there now.
    Data current;
    // A fresh Data with the same path and codec reads the file as it is now.
    current.path = d->path;
    current.codec = d->codec;
    current.load();
    // A missing file is written even when the changes leave it with no keys.
    bool changed = !current.exists;
    for (const Data::Change& change : qAsConst(d->changes)) {
        const bool changes = change.remove ? current.erase(change.key) : current.set(change.key, change.value);
        changed = changes || changed;
    }
    // A file our changes leave as it is is not rewritten.
    if (changed) {
        // On failure the queue is kept, so a later sync tries the same changes again.
        if (!WriteFileWhole(d->path, current.serialise(), error))
            return false;
    }
    d->changes.clear();
    // The merged entries replace ours, so a write-only file now reads the file's keys too.
    d->entries = std::move(current.entries);
    d->index = std::move(current.index);
    return true;
}
