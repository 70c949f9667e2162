#pragma once

#include "app/FileVersion.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// One INI file as the program stores them: "group/name" keys are entries of
// the [group] section, keys are found regardless of case, an array is its
// "<array>/size" plus entries "<array>/<i>/<field>" numbered from 1, and the
// program writes non-ASCII characters as escapes, so written files are ASCII.
// Points, sizes and rectangles are written as Qt writes them ("@Point(1 2)").
// A value nobody changed is written back byte for byte when those bytes read
// back alone as the same value; a file that began with the UTF-8 byte-order
// mark keeps it. A missing file reads as empty; it is created by the first write.
// Changes are written when sync() is called or the object is destroyed.
class IniFile {
public:
    enum class Codec {
        None,   // raw non-ASCII bytes read as Latin-1
        Gb2312  // raw non-ASCII bytes read as GB2312 (settings loader only)
    };

    // Reads the file through DataFile: a file that is refused or cannot be
    // read reads as empty, and readError() says why.
    explicit IniFile(const QString& path, Codec codec = Codec::None);
    // The file's contents as the caller already read them.
    IniFile(const QString& path, const QByteArray& contents, Codec codec);
    // A writer that does not read the file first: reads see nothing until
    // sync() has merged its changes into the file as it is then.
    struct WriteOnly {};
    IniFile(const QString& path, WriteOnly);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    QString path() const;
    // The version of the file the constructor read; size -1 when there was none.
    FileVersion version() const;
    // Why the file at the path could not be read; empty when it was read or
    // there was none.
    QString readError() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    // A text; a value stored as a comma list reads back joined with ", ".
    QString readText(const QString& key, const QString& defaultValue = QString()) const;
    // 0 for text that is not a number.
    int readInt(const QString& key, int defaultValue) const;
    // True unless the text is empty, "0" or "false" (any case).
    bool readBool(const QString& key, bool defaultValue) const;

    // Writes under the key's stored spelling when one exists in another case.
    // A value without a text form (a map, a QPointF, ...) is refused with a
    // warning and the key keeps what it held.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

    // Every key of the file, as stored ("group/name").
    QStringList keys() const;

    // The entry numbers of the array, ascending: those from 1 to its stored
    // size that hold a field. A damaged size (negative, or far beyond the
    // file) so costs no more than the entries present; a missing array has none.
    QList<int> arrayIndexes(const QString& array) const;
    // Field of entry index (1-based) of the array.
    QVariant arrayValue(const QString& array, int index, const QString& field,
                        const QVariant& defaultValue = QVariant()) const;
    // Writes entries 1..n and the size n; entries above n stay in the file
    // but are no longer read.
    void writeArray(const QString& array, const QList<QVariantMap>& entries);

    // Writes pending changes; false, with the reason in *error, when the file
    // could not be written.
    bool sync(QString* error = nullptr);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
